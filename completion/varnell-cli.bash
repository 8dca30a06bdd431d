# bash completion for varnell-cli                          -*- shell-script -*-
# Loaded by bash-completion, whose helpers (_init_completion, _filedir) it uses.

_varnell_cli()
{
    local cur prev words cword split
    _init_completion -s || return

    # The subcommands: varnell-cli compare FILE... [--plot IMAGE] [--x-axis AXIS] [--csv] [--lang L]
    # and varnell-cli analyze [--json] [--lang L] FILE...
    if [[ ( ${words[1]} == compare || ${words[1]} == analyze ) && $cword -gt 1 ]]; then
        case $prev in
            --plot)
                [[ ${words[1]} == compare ]] && _filedir '@(svg|png)'
                return
                ;;
            --x-axis)
                [[ ${words[1]} == compare ]] && COMPREPLY=($(compgen -W 'written left' -- "$cur"))
                return
                ;;
            --lang)
                COMPREPLY=($(compgen -W 'ko en' -- "$cur"))
                return
                ;;
        esac
        if [[ ${words[1]} == compare ]]; then
            if [[ $cur == -* ]]; then
                COMPREPLY=($(compgen -W '--plot --x-axis --csv --lang --help' -- "$cur"))
            else
                _filedir json
            fi
        else
            if [[ $cur == -* ]]; then
                COMPREPLY=($(compgen -W '--json --lang --help' -- "$cur"))
            else
                _filedir '@(csv|json)'
            fi
        fi
        return
    fi

    # Values of the options that take one; an option without a case here takes none.
    case $prev in
        -l | --leave)
            # A number directly followed by its unit: offer the units after the digits. A
            # percent is whole, so a decimal gets GiB and MiB only.
            if [[ $cur =~ ^([+-]?[0-9]+)(\.[0-9]*)?$|^([+-]?[0-9]+)(\.[0-9]*)?[GMgm%] ]]; then
                local number=${BASH_REMATCH[1]}${BASH_REMATCH[2]}${BASH_REMATCH[3]}${BASH_REMATCH[4]}
                local units="${number}GiB ${number}MiB"
                [[ $number == *.* ]] || units+=" ${number}%"
                COMPREPLY=($(compgen -W "$units" -- "$cur"))
            fi
            return
            ;;
        -s | --step)
            COMPREPLY=($(compgen -W '0.1 1 10' -- "$cur"))
            return
            ;;
        --lang)
            COMPREPLY=($(compgen -W 'ko en' -- "$cur"))
            return
            ;;
        --rest | --probe-recovery)
            # Seconds: nothing to offer.
            return
            ;;
        --log | --detailed-log | --csv | --json | --metrics)
            _filedir
            return
            ;;
        --plot)
            _filedir '@(svg|png)'
            return
            ;;
        --x-axis)
            COMPREPLY=($(compgen -W 'written left' -- "$cur"))
            return
            ;;
        --label)
            # A name of the user's choosing.
            return
            ;;
        -h | --help | --version)
            return
            ;;
    esac
    $split && return

    if [[ $cur == -* ]]; then
        COMPREPLY=($(compgen -W '--leave --step --cache --repeat --keep --verify --same-blocks --rest
            --probe-recovery --log --detailed-log --csv --json --allow-system-drive --plot --x-axis --log-scale --timeline --metrics --label --quiet --lang --help --version' -- "$cur"))
        return
    fi

    # FOLDER...: the folders to fill; or, first, a subcommand.
    _filedir -d
    if [[ $cword -eq 1 ]]; then
        COMPREPLY+=($(compgen -W 'analyze compare' -- "$cur"))
    fi
} &&
    complete -F _varnell_cli varnell-cli
