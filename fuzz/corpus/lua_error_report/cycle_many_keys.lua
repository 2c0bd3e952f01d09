local t = {1}; t.self = t; local u = {}; for i = 1, 500 do u["k" .. i] = {i, t} end; error("cycle")
