-- The scenario's entry file: start-up enters "top", which shows the title;
-- the title's はじめから enters "start", a restart "restart".

-- Shows one page: the speaker, the text and, when given, the voice that
-- starts with it; then waits for the reader.
local function page(number, name, text, voice)
  _name(name)
  _text(text)
  local seconds = 0
  if voice then
    _playvoice(voice, false)
    seconds = _getvoicetime(voice)
  end
  _page(number, seconds, true)
  wait_frame()
end

-- The object fades in from nothing over `seconds` (waiting steps).
local function fade_in(object, seconds)
  _effect(4, 0, 0, 0, 0, 0, 0, "", 0, 0)
  _effect(4, 1, 0, 0, 0, 0, 0, "", seconds, 0)
  _effect(0, 0, 0, 0, 0, 0, 0, object, 0, 0)
end

-- Frames pass while the object's steps run.
local function wait_steps(object)
  while _wait(object, 0, false) == 2 do
    wait_frame()
  end
end

define_script("trial", {
  top = function()
    print("trial: top")
    return exec_label("title", "top")
  end,
  start = function()
    print("trial: start")
    -- Day fades in over black under the first page.
    _layer("", "", 255, 0, 0, 0, -1, -1, -1)
    _layer("trial_day", "day", 255, 255, 255, 255, 1, -1, -1)
    fade_in("day", 1.0)
    _playmusic(1, 1, 100)           -- music\bgm01a.wav, looping
    _playsound("rain", "amb", 60, -1) -- a named channel loops
    page(0, "アキ", "ようこそ、ここは試しの場。")
    page(1, "アキ", "[ff8080]赤い言葉[]も、{漢字/かんじ}のルビも、このように出る。", "SH_0001")
    _volume(60, 0.5)
    -- Night comes in through the wipe rule, from the right.
    _layer("trial_night", "night", 255, 255, 255, 255, 2, -1, -1)
    _trans("night", "wipe", 0.2)
    fade_in("night", 2.0)
    wait_steps("night")
    _clear("day")
    -- A star crosses the sky, slowing down.
    _sprite("star", "star", 0.1, 0.25, "SPIN", true)
    _effect(2, 0.9, 0.25, 0, 0, 0, 0, "", 2.0, -1)
    _effect(0, 0, 0, 0, 0, 0, 0, "star", 0, 0)
    wait_steps("star")
    page(2, "レン", "クリック、Enter、ホイールで次へ進む。")
    while true do
      wait_frame()
    end
  end,
  restart = function()
    print("trial: restart")
    return jump_label("top")
  end,
})
