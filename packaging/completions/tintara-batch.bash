# bash completion for tintara-batch: its options, the samples after -s and the split tone's ends,
# the output formats after -f, folders after -d (each also as --name=value), nothing to
# complete after a number or a tint, and files elsewhere.
_tintara_batch()
{
    local cur=${COMP_WORDS[COMP_CWORD]} option=${COMP_WORDS[COMP_CWORD - 1]} given=""
    # bash splits --sample=s at the "=" when COMP_WORDBREAKS holds it, as it does by default;
    # otherwise the word is split here and the answers keep its --sample= in front.
    if [[ $cur == = ]]; then
        cur=""
    elif [[ $option == = && $COMP_CWORD -ge 2 ]]; then
        option=${COMP_WORDS[COMP_CWORD - 2]}
    elif [[ $cur == --*=* ]]; then
        option=${cur%%=*} given=${cur%%=*}= cur=${cur#*=}
    fi
    local samples='suntan bw sepia'
    local formats='bmp jpeg jpg png tiff webp'
    local options='-t --tint -s --sample --match --match-region --export-lut --lut-size --shadows --highlights --balance --neutral-ends --wedge --ring-around --grid --step -o --output -d --output-folder -r --recursive -f --format --quality --auto-orient --keep-luminance --strip -j --jobs -n --no-clobber --dry-run -q --quiet -v --verbose --strict -h --help --version'
    case $option in
        -s | --sample | --shadows | --highlights) mapfile -t COMPREPLY < <(compgen -P "$given" -W "$samples" -- "$cur") ;;
        -f | --format) mapfile -t COMPREPLY < <(compgen -P "$given" -W "$formats" -- "$cur") ;;
        -d | --output-folder)
            compopt -o filenames 2>/dev/null
            mapfile -t COMPREPLY < <(compgen -P "$given" -d -- "$cur")
            ;;
        -t | --tint | -j | --jobs | --quality | --balance | --grid | --step | --match-region | --lut-size) COMPREPLY=() ;;
        *)
            if [[ $cur == -* && -z $given ]]; then
                mapfile -t COMPREPLY < <(compgen -W "$options" -- "$cur")
            else
                compopt -o filenames 2>/dev/null
                mapfile -t COMPREPLY < <(compgen -P "$given" -f -- "$cur")
            fi
            ;;
    esac
}
complete -F _tintara_batch tintara-batch
