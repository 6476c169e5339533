# bash completion for tintara-batch: its options, the samples after -s, the output formats after
# -f, folders after -d, nothing to complete after a number or a tint, and files elsewhere.
_tintara_batch()
{
    local cur=${COMP_WORDS[COMP_CWORD]} prev=${COMP_WORDS[COMP_CWORD - 1]}
    case $prev in
        -s | --sample) mapfile -t COMPREPLY < <(compgen -W 'suntan bw sepia' -- "$cur"); return ;;
        -f) mapfile -t COMPREPLY < <(compgen -W 'bmp jpeg jpg png tiff webp' -- "$cur"); return ;;
        -d) compopt -o filenames 2>/dev/null; mapfile -t COMPREPLY < <(compgen -d -- "$cur"); return ;;
        -t | --tint | -j | --quality | --match-region | --lut-size) COMPREPLY=(); return ;;
    esac
    if [[ $cur == -?* ]]; then
        mapfile -t COMPREPLY < <(compgen -W '-t --tint -s --sample --match --match-region --export-lut --lut-size -o -d -r -f --quality
            --auto-orient --keep-luminance --strip -j -n --no-clobber --dry-run -q -v --strict -h --help --version' -- "$cur")
        return
    fi
    compopt -o filenames 2>/dev/null
    mapfile -t COMPREPLY < <(compgen -f -- "$cur")
}
complete -F _tintara_batch tintara-batch
