-- Debian's Neovim, headless, with quorel --lsp: diagnostics at the right columns,
-- hover, definition, completion and symbols, then an edit that clears a warning.
-- Also the file type plugin of editors/vim: a code page 932 script opens decoded.
--   QUOREL=... WORK=... nvim --headless --clean -u NONE --cmd 'set rtp+=editors/vim' -c 'luafile neovim_test.lua'
local quorel, work = os.getenv('QUOREL'), os.getenv('WORK')
vim.cmd('filetype plugin on')
vim.cmd('syntax on')

local failures = {}
local function check(ok, what)
  if not ok then table.insert(failures, what) end
end

-- A code page 932 script with CR LF line ends: "/msg "日本":/mzg 1", "$a=$b".
local path = work .. '/start.qrs'
local f = assert(io.open(path, 'wb'))
f:write('/msg "\147\250\150\123":/mzg 1\r\n$a=$b\r\n/gosub sub\r\n/exit\r\n*sub\r\n/ret\r\n')
f:close()
vim.cmd('edit ' .. path)
local buf = vim.api.nvim_get_current_buf()
check(vim.bo.filetype == 'quorel', 'filetype is ' .. vim.bo.filetype)
check(vim.bo.fileencoding == 'cp932', 'fileencoding is ' .. vim.bo.fileencoding)
check(vim.api.nvim_buf_get_lines(buf, 0, 1, false)[1] == '/msg "日本":/mzg 1', 'the first line decoded')

local client = vim.lsp.start_client({ cmd = { quorel, '--lsp' }, root_dir = work, name = 'quorel' })
vim.lsp.buf_attach_client(buf, client)

local function diagnostics()
  local list = {}
  for _, d in ipairs(vim.diagnostic.get(buf)) do list[#list + 1] = d end
  table.sort(list, function(a, b) return a.lnum < b.lnum end)
  return list
end
vim.wait(10000, function() return #diagnostics() >= 2 end, 50)
local d = diagnostics()
check(#d == 2, 'two diagnostics, not ' .. #d)
if #d == 2 then
  -- Neovim turns the server's UTF-16 columns (10) into bytes: "/msg "日本":" is 14 bytes.
  check(d[1].lnum == 0 and d[1].col == 14 and d[1].end_col == 18 and d[1].code == 'unknown-command',
        'unknown command at ' .. d[1].lnum .. ':' .. d[1].col .. '-' .. d[1].end_col)
  check(d[2].lnum == 1 and d[2].col == 3 and d[2].severity == vim.diagnostic.severity.WARN,
        'never stored at ' .. d[2].lnum .. ':' .. d[2].col)
end

local function request(method, line, col)
  vim.api.nvim_win_set_cursor(0, { line + 1, col })
  local params = vim.lsp.util.make_position_params()
  local replies = vim.lsp.buf_request_sync(buf, method, params, 5000) or {}
  for _, r in pairs(replies) do
    if r.result then return r.result end
  end
end

local hover = request('textDocument/hover', 0, 2)
check(hover and hover.contents.value:find('/msg value', 1, true), 'hover on /msg')
local definition = request('textDocument/definition', 2, 8)
check(definition and definition.range.start.line == 4, 'definition of the label sub')
local completion = request('textDocument/completion', 3, 2)
local words = {}
for _, item in ipairs(completion or {}) do words[item.label] = true end
check(words['/exit'] and words['/msg'], 'command words completed')
local symbols = vim.lsp.buf_request_sync(buf, 'textDocument/documentSymbol',
  { textDocument = vim.lsp.util.make_text_document_params() }, 5000)
local names = {}
for _, r in pairs(symbols or {}) do
  for _, s in ipairs(r.result or {}) do names[#names + 1] = s.name .. ':' .. s.detail end
end
check(table.concat(names, ' ') == '*sub:subroutine', 'symbols: ' .. table.concat(names, ' '))

-- Storing $b clears the warning (a ranged change).
vim.api.nvim_buf_set_lines(buf, 1, 2, false, { '$b=1:$a=$b' })
vim.wait(10000, function() return #diagnostics() == 1 end, 50)
check(#diagnostics() == 1, 'the warning is gone after the edit')

vim.lsp.stop_client(client)
if #failures > 0 then
  io.stderr:write('neovim test failed:\n  ' .. table.concat(failures, '\n  ') .. '\n')
  vim.cmd('cquit 1')
end
io.stdout:write('neovim test passed\n')
vim.cmd('qall!')
