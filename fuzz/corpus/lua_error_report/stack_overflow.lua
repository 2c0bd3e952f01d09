local function f(n) local t = {n = n}; return f(n + 1) + 1 end f(1)
