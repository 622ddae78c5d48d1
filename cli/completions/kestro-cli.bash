# bash completion for kestro-cli. Install as
# /usr/share/bash-completion/completions/kestro-cli (or source it from ~/.bashrc).
#
# kestro-cli takes an option's value after `=` (`--color=never`, `--data-dir=/tmp`), and bash
# splits words at `=` (COMP_WORDBREAKS): it hands over `--color`, `=`, `never`. The words are
# joined again first, by bash-completion's _get_comp_words_by_ref when it is loaded, otherwise
# by _kestro_cli_words.

# Sets words and cword from COMP_WORDS and COMP_CWORD, with each `=` joined to the word before
# it and the word after it.
_kestro_cli_words() {
  local i joined=''
  words=()
  cword=0
  for ((i = 0; i < ${#COMP_WORDS[@]}; i++)); do
    if ((i > 1)) && [[ ${COMP_WORDS[i]} =~ ^=+$ ]]; then
      words[${#words[@]} - 1]+=${COMP_WORDS[i]}
      joined=1
    elif [[ $joined ]]; then
      words[${#words[@]} - 1]+=${COMP_WORDS[i]}
      joined=
    else
      words+=("${COMP_WORDS[i]}")
    fi
    ((i == COMP_CWORD)) && cword=$((${#words[@]} - 1))
  done
}

_kestro_cli() {
  local cur prev words cword
  if declare -F _get_comp_words_by_ref >/dev/null; then
    _get_comp_words_by_ref -n = cur prev words cword
  else
    _kestro_cli_words
    cur=${words[cword]}
    prev=${words[cword - 1]}
  fi
  COMPREPLY=()

  # The value of an option: the word after it, or what follows its `=`.
  local option='' value=''
  case $prev in
    --data-dir | --window | --minutes | --pick | --due | --estimate | --title | --repeat)
      option=$prev value=$cur ;;
    *) [[ $cur == --*=* ]] && option=${cur%%=*} value=${cur#*=} ;;
  esac
  if [[ $option ]]; then
    case $option in
      --data-dir) COMPREPLY=($(compgen -d -- "$value")) ;;
      --color | --colour) COMPREPLY=($(compgen -W "auto always never" -- "$value")) ;;
      --window) COMPREPLY=($(compgen -W "main float" -- "$value")) ;;
      --minutes) COMPREPLY=($(compgen -W "10 30 60" -- "$value")) ;;
      --pick) COMPREPLY=($(compgen -W "1 2" -- "$value")) ;;
      --due) COMPREPLY=($(compgen -W "today tomorrow monday tuesday wednesday thursday friday saturday sunday +1 +7" -- "$value")) ;;
      --repeat) COMPREPLY=($(compgen -W "daily weekdays weekly monthly 2-days 3-days 14-days never" -- "$value")) ;;
    esac
    # Bash replaces only the text after a `=` it splits at; otherwise the option goes back in.
    if [[ $cur == --*=* && $COMP_WORDBREAKS != *=* ]]; then
      COMPREPLY=("${COMPREPLY[@]/#/$option=}")
    fi
    return
  fi

  # The verb is the first word that is neither an option nor an option's value; count the
  # arguments after it.
  local verb='' given=0 i
  for ((i = 1; i < cword; i++)); do
    case ${words[i]} in
      --data-dir | --window | --minutes | --pick | --due | --estimate | --title | --repeat) ((i++)) ;;
      -*) ;;
      *) if [[ $verb ]]; then ((given++)); else verb=${words[i]}; fi ;;
    esac
  done
  local verbs="now add tasks done later not-today reopen edit rm restore backup backups export import call commands help"
  local global="--data-dir --color=auto --color=always --color=never --help --version"
  case $verb in
    "") COMPREPLY=($(compgen -W "$verbs $global" -- "$cur")) ;;
    now) COMPREPLY=($(compgen -W "--minutes --pick $global" -- "$cur")) ;;
    add) COMPREPLY=($(compgen -W "--due --important --estimate --repeat --" -- "$cur")) ;;
    edit) COMPREPLY=($(compgen -W "--title --due --no-due --important --normal --estimate --no-estimate --repeat" -- "$cur")) ;;
    backup | restore) COMPREPLY=($(compgen -f -W "--force" -- "$cur")) ;;
    import) COMPREPLY=($(compgen -f -W "--merge" -- "$cur")) ;;
    call)
      # The command name, then its JSON arguments, which are not completed.
      local commands=
      ((given == 0)) && commands=$("${words[0]}" commands 2>/dev/null | cut -d' ' -f1)
      COMPREPLY=($(compgen -W "$commands --window --events" -- "$cur")) ;;
    help) ((given == 0)) && COMPREPLY=($(compgen -W "${verbs% help}" -- "$cur")) ;;
    *) COMPREPLY=($(compgen -W "$global" -- "$cur")) ;;
  esac
}
complete -F _kestro_cli kestro-cli
