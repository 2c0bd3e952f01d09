local deep = 0; for i = 1, 3000 do deep = {deep} end
local co = coroutine.create(function(a) local inner = {a, deep}; coroutine.yield(1); error("inside") end)
local ok1 = coroutine_resume(co, deep); local ok2, text = coroutine_resume(co); error(text)
