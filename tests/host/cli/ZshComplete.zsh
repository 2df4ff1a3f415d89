# zsh ZshComplete.zsh FPATH_DIR LOG LINE: appends to LOG, one per line, every
# match zsh's completion offers at the end of LINE, typed into an interactive
# zsh on a pseudo-terminal (zsh completes only inside its line editor).
zmodload zsh/zpty
dir=$1 log=$2 line=$3
export TERM=xterm
zpty z zsh -f -i
zpty -w z "unset zle_bracketed_paste; PROMPT='> '; fpath=($dir \$fpath); autoload -Uz compinit; compinit -u -D"
# Every match also goes to the log.
zpty -w z "compadd() { local -a hits; builtin compadd -O hits \"\$@\"; print -rl -- \${^hits} >>$log; builtin compadd \"\$@\"; }"
zpty -w -n z "$line"$'\t'
sleep 0.5
# The quotes keep the typed line's echo from matching.
zpty -w z $'\C-u'"print -r -- KX''-DONE"
zpty -r z out '*KX-DONE*'
zpty -d z
