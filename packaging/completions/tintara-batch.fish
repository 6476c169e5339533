# fish completion for tintara-batch: its options, the samples after -s, the output formats after
# -f, folders after -d (each also as --name=value) and files elsewhere.
complete -c tintara-batch -s t -l tint -x -d 'the tint as CB,CR'
complete -c tintara-batch -s s -l sample -x -a 'suntan bw sepia' -d "one of the window's samples"
complete -c tintara-batch -l match -r -F -d 'tell the tint of a monotone picture'
complete -c tintara-batch -l match-region -x -d 'measure only this part of the reference'
complete -c tintara-batch -l export-lut -r -F -d 'write the tint as a lookup table (.cube, .png, .tif)'
complete -c tintara-batch -l lut-size -x -d 'points a side of a .cube file'
complete -c tintara-batch -l shadows -x -a 'suntan bw sepia' -d 'split tone: the tint of the darkest level'
complete -c tintara-batch -l highlights -x -a 'suntan bw sepia' -d 'split tone: the tint of the lightest level'
complete -c tintara-batch -l balance -x -d "where the split tone's two tints meet"
complete -c tintara-batch -l neutral-ends -d 'the chroma fades to none at both ends'
complete -c tintara-batch -l wedge -r -F -d 'write a step wedge in the tint to FILE'
complete -c tintara-batch -l ring-around -r -F -d 'write a ring-around sheet of the picture to SHEET'
complete -c tintara-batch -l grid -x -d "the sheet's cells across and down"
complete -c tintara-batch -l step -x -d "the tint's step from cell to cell"
complete -c tintara-batch -s o -l output -r -F -d "write the one input's result to FILE"
complete -c tintara-batch -s d -l output-folder -x -a '(__fish_complete_directories (commandline -ct))' -d 'write the results into FOLDER'
complete -c tintara-batch -s r -l recursive -d 'descend into folders'
complete -c tintara-batch -s f -l format -x -a 'bmp jpeg jpg png tiff webp' -d 'output format'
complete -c tintara-batch -l quality -x -d 'JPEG quality, or lossy WebP at this quality'
complete -c tintara-batch -l auto-orient -d 'turn pictures upright as their EXIF orientation says'
complete -c tintara-batch -l keep-luminance -d 'JPEG to JPEG: keep the luminance coefficients, make the chroma the tint'
complete -c tintara-batch -l strip -d 'write no colour profile, EXIF, XMP or resolution'
complete -c tintara-batch -s j -l jobs -x -d 'pictures converted at once'
complete -c tintara-batch -s n -l no-clobber -d 'keep outputs that exist'
complete -c tintara-batch -l dry-run -d 'print each input and its output; convert nothing'
complete -c tintara-batch -s q -l quiet -d 'no progress and no closing summary'
complete -c tintara-batch -s v -l verbose -d 'one line a file, the tint source and the files skipped'
complete -c tintara-batch -l strict -d 'fail pictures whose data is damaged or cut short'
complete -c tintara-batch -s h -l help -d 'print the help and exit'
complete -c tintara-batch -l version -d 'print the version and licence and exit'
