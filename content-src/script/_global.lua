-- The scripts' own library: run once when the script host starts, before any
-- scenario file. Every scenario file describes itself with define_script.

-- Called by the engine each time the script host starts.
function reload()
end

-- Called by the engine once per program run, after the first reload.
function init()
end

-- Called by the engine after every reset of the script system.
function initialized(first)
end

-- Called by the engine after a saved game was loaded and its label started,
-- before the pages since the save point are replayed.
function load_init()
end

-- Waits for the next frame.
function wait_frame()
  coroutine.yield()
end

-- Codes a label body returns (or yields) to move the scenario on: call a
-- label of a file and come back, execute one instead of this file, jump to a
-- label of this file, return to the caller. An empty file means this one.
function call_label(file, label) return coroutine.yield("c", file or "", label) end
function exec_label(file, label) return "e", file or "", label end
function jump_label(label) return "j", "", label end
function return_label() return "r", "", "" end

-- Makes the three functions the engine calls for the file `name` from a
-- table of labels, each a function run as a coroutine:
--   _<name>_jump_(label)  enters the label;
--   _<name>_loop_(label)  runs it up to its next wait and answers nil (wait)
--                         or a code, a file and a label;
--   _<name>_exist_(label) tells whether the file has the label.
-- A label whose body called another one is continued, not restarted, when
-- the engine enters it again after the callee returned.
function define_script(name, labels)
  local running = {}
  local calling = {}
  _G["_" .. name .. "_jump_"] = function(label)
    if calling[label] and running[label] then
      calling[label] = nil
      return
    end
    local body = labels[label]
    if body == nil then
      error(name .. ": no label " .. tostring(label), 0)
    end
    calling[label] = nil
    running[label] = coroutine.create(body)
  end
  _G["_" .. name .. "_loop_"] = function(label)
    local co = running[label]
    if co == nil then
      return "r", "", ""
    end
    local ok, code, file, target = coroutine_resume(co)
    if not ok then
      running[label] = nil
      error(code, 0)
    end
    if coroutine.status(co) == "dead" then
      running[label] = nil
      if code == nil then
        return "r", "", ""
      end
      return code, file or "", target or ""
    end
    if code == "c" then
      calling[label] = true
    end
    return code, file or "", target or ""
  end
  _G["_" .. name .. "_exist_"] = function(label)
    return labels[label] ~= nil
  end
end

-- The system's voices: the engine calls system_voice[event]() around saving,
-- loading, returning to the title and quitting ("pre_save", "post_save",
-- "pre_load", "post_quit" ...). A function that answers true has played
-- something; otherwise the engine plays its own sound where it has one.
system_voice = {
  post_save = function()
    return _playvoice("SH_0001", false)
  end,
  pre_quit = function()
    return _playvoice("SH_0001", false)
  end,
}
