#!/usr/bin/env zsh
# Prints, one a line, what zsh's completion offers for a command line typed up to the cursor, with
# the completion functions of FOLDER: an interactive zsh in a pseudo-terminal loads them, is
# typed the line and a Tab, and writes down every match the completion adds.
#   complete_zsh.zsh FOLDER 'tintara-batch --sample=s'
emulate -L zsh
folder=${1:A} line=$2
work=$(mktemp -d) || exit 1
trap 'zpty -d shell 2>/dev/null; rm -rf $work' EXIT
zmodload zsh/zpty || exit 1

# The shell's setup, read before the line is typed: the functions, a compadd that writes down
# the matches it is given (calls that only gather them for a caller, -O, -A or -D, are left
# alone), and a mark once the completion is over.
cat >$work/setup.zsh <<SETUP
PS1='' PROMPT_EOL_MARK=''
fpath=($folder \$fpath)
autoload -Uz compinit && compinit -u -d $work/zcompdump
compadd() {
  if (( \${@[(I)-[OAD]*]} )); then builtin compadd "\$@"; return; fi
  local -a got
  builtin compadd -O got "\$@"
  (( \$#got )) && print -rl -- \$got >>$work/matches
  builtin compadd "\$@"
}
completion-done() { : >$work/done }
comppostfuncs=(completion-done)
zstyle ':completion:*' insert-tab false
bindkey '^I' complete-word
: >$work/ready
SETUP

zpty shell "ZDOTDIR=$work zsh -f -i"
zpty -w shell "source $work/setup.zsh"
for i in {1..100}; do [[ -e $work/ready ]] && break; sleep 0.1; done
zpty -w -n shell "$line"$'\t'
for i in {1..100}; do [[ -e $work/done ]] && break; sleep 0.1; done
[[ -e $work/done ]] || { print -u2 "complete_zsh.zsh: no completion for '$line'"; exit 1; }
[[ -e $work/matches ]] && sort -u $work/matches
exit 0
