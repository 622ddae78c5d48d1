# bash completion for kestro-cli. Install as
# /usr/share/bash-completion/completions/kestro-cli (or source it from ~/.bashrc).
_kestro_cli() {
  local cur prev verb i
  cur=${COMP_WORDS[COMP_CWORD]}
  prev=${COMP_WORDS[COMP_CWORD - 1]}
  verb=
  for ((i = 1; i < COMP_CWORD; i++)); do
    case ${COMP_WORDS[i]} in
      --data-dir | --window | --minutes | --pick | --due | --estimate | --title | --repeat) ((i++)) ;;
      -*) ;;
      *) verb=${COMP_WORDS[i]}; break ;;
    esac
  done
  case $prev in
    --data-dir) COMPREPLY=($(compgen -d -- "$cur")); return ;;
    --window) COMPREPLY=($(compgen -W "main float" -- "$cur")); return ;;
    --minutes) COMPREPLY=($(compgen -W "10 30 60" -- "$cur")); return ;;
    --pick) COMPREPLY=($(compgen -W "1 2" -- "$cur")); return ;;
    --due) COMPREPLY=($(compgen -W "today tomorrow monday tuesday wednesday thursday friday saturday sunday +1 +7" -- "$cur")); return ;;
    --repeat) COMPREPLY=($(compgen -W "daily weekdays weekly monthly 2-days 3-days 14-days never" -- "$cur")); return ;;
    --estimate | --title) return ;;
  esac
  local global="--data-dir --color=auto --color=always --color=never --help --version"
  case $verb in
    "") COMPREPLY=($(compgen -W "now add tasks done later not-today reopen edit rm restore backup backups export import call commands help $global" -- "$cur")) ;;
    now) COMPREPLY=($(compgen -W "--minutes --pick $global" -- "$cur")) ;;
    add) COMPREPLY=($(compgen -W "--due --important --estimate --repeat --" -- "$cur")) ;;
    edit) COMPREPLY=($(compgen -W "--title --due --no-due --important --normal --estimate --no-estimate --repeat" -- "$cur")) ;;
    backup | restore) COMPREPLY=($(compgen -f -W "--force" -- "$cur")) ;;
    import) COMPREPLY=($(compgen -f -W "--merge" -- "$cur")) ;;
    call)
      local commands
      commands=$("${COMP_WORDS[0]}" commands 2>/dev/null | cut -d' ' -f1)
      COMPREPLY=($(compgen -W "$commands --window --events" -- "$cur")) ;;
    help) COMPREPLY=($(compgen -W "now add tasks done later not-today reopen edit rm restore backup backups export import call commands" -- "$cur")) ;;
    *) COMPREPLY=($(compgen -W "$global" -- "$cur")) ;;
  esac
}
complete -F _kestro_cli kestro-cli
