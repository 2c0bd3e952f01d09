local list = nil; for i = 1, 25 do list = {value = i, next = list} end; error("boom")
