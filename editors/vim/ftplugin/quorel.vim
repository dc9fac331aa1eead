" quorel scripts: comments start with ";", blocks are { }.
if exists('b:did_ftplugin')
  finish
endif
let b:did_ftplugin = 1

setlocal commentstring=;%s
setlocal comments=:;
setlocal iskeyword=@,48-57,_,192-255,$,@-@,/,*
" A code page 932 script is written back as it was read, with CR LF line ends.
if &fileencoding ==# 'cp932'
  setlocal fileformat=dos
endif
let b:match_words = '\c/repeat\>:\c/loop\>'
let b:undo_ftplugin = 'setlocal commentstring< comments< iskeyword< | unlet! b:match_words'
