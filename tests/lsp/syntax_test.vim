" Vim's highlighting of a sample script, read headless through synID.
"   vim -N -u NONE -i NONE -es --cmd 'set rtp+=EDITORS_VIM' -S syntax_test.vim SAMPLE
set encoding=utf-8
filetype plugin on
syntax on
edit `=argv(0)`
let s:failures = []
" [line, byte column, group]
let s:expected = [
      \ [1, 1, 'quorelLabel'],
      \ [2, 1, 'quorelFlow'], [2, 9, 'quorelVariable'], [2, 12, 'quorelNumber'],
      \ [3, 1, 'quorelCommand'], [3, 6, 'quorelString'], [3, 25, 'quorelComment'],
      \ [4, 1, 'quorelVariable'], [4, 4, 'quorelReserved'],
      \ [5, 1, 'quorelFlow'], [5, 15, 'quorelElse'],
      \ [6, 2, 'quorelCommand'],
      \ ]
for [s:line, s:col, s:group] in s:expected
  let s:name = synIDattr(synID(s:line, s:col, 1), 'name')
  if s:name !=# s:group
    call add(s:failures, printf('%d:%d is %s, not %s', s:line, s:col, s:name, s:group))
  endif
endfor
if &filetype !=# 'quorel'
  call add(s:failures, 'filetype ' . &filetype)
endif
if empty(s:failures)
  qall!
endif
call writefile(s:failures, '/dev/stderr')
cquit 1
