# fish completion for kestro-cli. Install into ~/.config/fish/completions/kestro-cli.fish.

# True while the command line is `call` without the name of a command yet.
function __kestro_cli_call_wants_name
    set -l verb
    set -l skip 0
    for token in (commandline -opc)[2..-1]
        if test $skip = 1
            set skip 0
            continue
        end
        switch $token
            case --data-dir --window
                set skip 1
            case '-*'
            case '*'
                test -n "$verb"; and return 1
                set verb $token
        end
    end
    test "$verb" = call
end
set -l verbs now add tasks done later not-today reopen edit rm restore backup backups export import call commands help
complete -c kestro-cli -f
complete -c kestro-cli -l data-dir -r -a '(__fish_complete_directories)' -d 'data directory'
# Without -r the value is offered only as --color=VALUE: kestro-cli reads the word after a bare
# --color as the command.
complete -c kestro-cli -l color -f -a 'auto always never' -d colour
complete -c kestro-cli -s h -l help -d help
complete -c kestro-cli -s V -l version -d version
complete -c kestro-cli -n "not __fish_seen_subcommand_from $verbs" -a now -d 'the next action'
complete -c kestro-cli -n "not __fish_seen_subcommand_from $verbs" -a add -d 'add a task'
complete -c kestro-cli -n "not __fish_seen_subcommand_from $verbs" -a tasks -d 'list tasks'
complete -c kestro-cli -n "not __fish_seen_subcommand_from $verbs" -a done -d 'answer done, or mark a task done'
complete -c kestro-cli -n "not __fish_seen_subcommand_from $verbs" -a later -d 'put the suggestion off'
complete -c kestro-cli -n "not __fish_seen_subcommand_from $verbs" -a not-today -d 'set the suggestion aside'
complete -c kestro-cli -n "not __fish_seen_subcommand_from $verbs" -a reopen -d 'open a done task again'
complete -c kestro-cli -n "not __fish_seen_subcommand_from $verbs" -a edit -d 'change a task'
complete -c kestro-cli -n "not __fish_seen_subcommand_from $verbs" -a rm -d 'delete a task'
complete -c kestro-cli -n "not __fish_seen_subcommand_from $verbs" -a restore -d 'bring a deleted task back, or put a backup back'
complete -c kestro-cli -n "not __fish_seen_subcommand_from $verbs" -a backup -d 'copy the data'
complete -c kestro-cli -n "not __fish_seen_subcommand_from $verbs" -a backups -d 'list the daily backups'
complete -c kestro-cli -n "not __fish_seen_subcommand_from $verbs" -a export -d 'all data as JSON'
complete -c kestro-cli -n "not __fish_seen_subcommand_from $verbs" -a import -d 'read back what export wrote'
complete -c kestro-cli -n "not __fish_seen_subcommand_from $verbs" -a call -d 'run a command of the pages'
complete -c kestro-cli -n "not __fish_seen_subcommand_from $verbs" -a commands -d 'list the commands of call'
complete -c kestro-cli -n "not __fish_seen_subcommand_from $verbs" -a help -d 'explain a command'
complete -c kestro-cli -n '__fish_seen_subcommand_from now' -l minutes -x -a '10 30 60'
complete -c kestro-cli -n '__fish_seen_subcommand_from now' -l pick -x -a '1 2'
complete -c kestro-cli -n '__fish_seen_subcommand_from add edit' -l due -x -a 'today tomorrow monday tuesday wednesday thursday friday saturday sunday'
complete -c kestro-cli -n '__fish_seen_subcommand_from add edit' -l important
complete -c kestro-cli -n '__fish_seen_subcommand_from add edit' -l estimate -x
complete -c kestro-cli -n '__fish_seen_subcommand_from add edit' -l repeat -x -a 'daily weekdays weekly monthly 2-days 3-days 14-days never' -d 'how often it comes back'
complete -c kestro-cli -n '__fish_seen_subcommand_from edit' -l title -x
complete -c kestro-cli -n '__fish_seen_subcommand_from edit' -l no-due
complete -c kestro-cli -n '__fish_seen_subcommand_from edit' -l normal
complete -c kestro-cli -n '__fish_seen_subcommand_from edit' -l no-estimate
complete -c kestro-cli -n '__fish_seen_subcommand_from backup' -l force
complete -c kestro-cli -n '__fish_seen_subcommand_from backup' -F
complete -c kestro-cli -n '__fish_seen_subcommand_from restore' -l force
complete -c kestro-cli -n '__fish_seen_subcommand_from restore' -F
complete -c kestro-cli -n '__fish_seen_subcommand_from import' -l merge
complete -c kestro-cli -n '__fish_seen_subcommand_from import' -F
complete -c kestro-cli -n '__fish_seen_subcommand_from call' -l window -x -a 'main float'
complete -c kestro-cli -n '__fish_seen_subcommand_from call' -l events
complete -c kestro-cli -n __kestro_cli_call_wants_name -x -a '(kestro-cli commands 2>/dev/null | string split -f1 " ")'
complete -c kestro-cli -n '__fish_seen_subcommand_from help' -x -a "$verbs"
