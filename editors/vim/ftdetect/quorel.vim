" quorel scripts: .qrs files. One that is not UTF-8 is read as code page 932, as
" quorel reads it.
augroup quorel_ftdetect
  autocmd!
  autocmd BufNewFile,BufRead *.qrs,*.QRS setfiletype quorel
  autocmd BufReadPre *.qrs,*.QRS let s:quorel_fencs = &fileencodings |
        \ set fileencodings=ucs-bom,utf-8,cp932
  autocmd BufReadPost *.qrs,*.QRS if exists('s:quorel_fencs') |
        \ let &fileencodings = s:quorel_fencs | unlet s:quorel_fencs | endif
augroup END
