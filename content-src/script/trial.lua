-- The scenario's entry file: start-up enters "top", which shows the title;
-- the title's はじめから enters "start", a restart "restart".

-- Shows one page: the speaker, the text, then waits for the reader.
local function page(number, name, text)
  _name(name)
  _text(text)
  _page(number, 0, true)
  wait_frame()
end

define_script("trial", {
  top = function()
    print("trial: top")
    return exec_label("title", "top")
  end,
  start = function()
    print("trial: start")
    page(0, "アキ", "ようこそ、ここは試しの場。")
    page(1, "アキ", "[ff8080]赤い言葉[]も、{漢字/かんじ}のルビも、このように出る。")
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
