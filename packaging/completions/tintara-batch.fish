# fish completion for tintara-batch: its options, the samples after -s, the output formats after
# -f, folders after -d and files elsewhere.
complete -c tintara-batch -s t -l tint -x -d 'the tint as CB,CR'
complete -c tintara-batch -s s -l sample -x -a 'suntan bw sepia' -d "one of the window's samples"
complete -c tintara-batch -l match -r -F -d 'tell the tint of a monotone picture'
complete -c tintara-batch -l match-region -x -d 'measure only this part of the reference'
complete -c tintara-batch -l export-lut -r -F -d 'write the tint as a lookup table (.cube, .png, .tif)'
complete -c tintara-batch -l lut-size -x -d 'points a side of a .cube file'
complete -c tintara-batch -s o -r -F -d "write the one input's result to FILE"
complete -c tintara-batch -s d -x -a '(__fish_complete_directories (commandline -ct))' -d 'write the results into FOLDER'
complete -c tintara-batch -s r -d 'descend into folders'
complete -c tintara-batch -s f -x -a 'bmp jpeg jpg png tiff webp' -d 'output format'
complete -c tintara-batch -l quality -x -d 'JPEG quality, or lossy WebP at this quality'
complete -c tintara-batch -l auto-orient -d 'turn pictures upright as their EXIF orientation says'
complete -c tintara-batch -l keep-luminance -d 'JPEG to JPEG: keep the luminance coefficients, make the chroma the tint'
complete -c tintara-batch -l strip -d 'write no colour profile, EXIF, XMP or resolution'
complete -c tintara-batch -s j -x -d 'pictures converted at once'
complete -c tintara-batch -s n -l no-clobber -d 'keep outputs that exist'
complete -c tintara-batch -l dry-run -d 'print each input and its output; convert nothing'
complete -c tintara-batch -s q -d 'no progress and no closing summary'
complete -c tintara-batch -s v -d 'one line a file, the tint source and the files skipped'
complete -c tintara-batch -l strict -d 'fail pictures whose data is damaged or cut short'
complete -c tintara-batch -s h -l help -d 'print the help and exit'
complete -c tintara-batch -l version -d 'print the version and licence and exit'
