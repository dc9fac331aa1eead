" Vim syntax file for quorel scripts (.qrs).
if exists('b:current_syntax')
  finish
endif

syntax case ignore

" A ";" starts a comment anywhere, inside double quotes too.
syntax match quorelComment ";.*$" contains=@Spell
syntax region quorelString start=+"+ end=+"+ end=+$+ contains=quorelComment oneline
syntax match quorelNumber "\<\d\+\(\.\d\+\)\=\>"
syntax match quorelVariable "\$[^ \t,:;+\-*/%^&|~=<>!\[\]"{}()]\+"
syntax match quorelReserved "\$@\(rval\|gval\|bval\|form\|stat\|temp\)\>"
syntax match quorelOperator "[-+*/%^&|~=<>!]"
syntax match quorelBrace "[{}]"
syntax match quorelElse "}\s*else\s*{" contains=quorelBrace
" A label is a piece starting with "*", the rest of its line.
syntax match quorelLabel "^\s*\*.*$" contains=quorelComment

" Command words: flow first, then the others.
syntax match quorelFlow "\(^\|[:{}]\)\s*\zs/\(go\|gosub\|ret\|if\|repeat\|loop\|link\|retlnk\|exit\)\>"
syntax match quorelCommand "\(^\|[:{}]\)\s*\zs/\(msg\|delay\|array\|color\|bcolor\|cls\|font\|locate\|line\|box\|boxf\|pset\|circle\|screen\|pload\|copy\|scopy\|mcopy\|mscopy\|rnd\|inkey\|keyst\|mouse\|point\|paint\|dialog\|len\|mid\|instr\|str\|val\|music\|se\|input\|title\|open\|read\|write\|close\|getms\|selfile\|time\|date\|asc\|chr\|ver\|chkrect\|picsave\|print\|ntrade\|strade\|hex\|lcase\|ucase\)\>"

highlight default link quorelComment Comment
highlight default link quorelString String
highlight default link quorelNumber Number
highlight default link quorelVariable Identifier
highlight default link quorelReserved Special
highlight default link quorelLabel Label
highlight default link quorelOperator Operator
highlight default link quorelBrace Delimiter
highlight default link quorelElse Conditional
highlight default link quorelFlow Statement
highlight default link quorelCommand Function

let b:current_syntax = 'quorel'
