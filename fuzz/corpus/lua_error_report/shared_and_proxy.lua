local v = {}; for i = 1, 30 do v = {v, v, v} end
local p = newproxy(true); getmetatable(p).__tostring = function(u) return newproxy(u) end
error({})
