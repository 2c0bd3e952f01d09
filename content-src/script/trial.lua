-- The scenario's entry file: start-up enters "top", a restart "restart".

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

define_script("trial", {
  top = function()
    print("trial: top")
    _playmusic(1, 1, 100)           -- music\bgm01a.wav, looping
    _playsound("rain", "amb", 60, -1) -- a named channel loops
    page(0, "アキ", "ようこそ、ここは試しの場。")
    page(1, "アキ", "[ff8080]赤い言葉[]も、{漢字/かんじ}のルビも、このように出る。", "SH_0001")
    _volume(60, 0.5)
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
