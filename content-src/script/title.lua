-- The title screen: its data files and items, and what choosing one does.

define_script("title", {
  top = function()
    -- On the title there is no game to save or to leave for the title;
    -- loading one is offered.
    _SetSystemFlag(0, true)
    _SetSystemFlag(1, false)
    _SetSystemFlag(2, false)
    LoadTitleScranbleData("title_code")
    LoadTitleNameData("title_name")
    LoadTitleBalloonData("title_balloon")
    LoadTitlePageData("title_page")
    LoadTitleFlagData(99)
    InitTitle()
    BeginAddTitleItem()
    _AddTitleItem("title_item", -1, "title_anim")
    EndAddTitleItem()
    _ExecTitle()
    print("title: shown")
    -- The title runs on its own now; a choice calls "select".
    return return_label()
  end,
  -- Called by the title with the chosen item's "Result".
  select = function()
    if GetVar("Result") == 1 then
      ExitTitle()
      ActiveMouse()
      wait_frame()
      return exec_label("trial", "start")
    end
    if GetVar("Result") == 2 then
      -- The staff roll runs above the script, which waits until it has gone
      -- and then shows the title again. Its lines keep time with the music,
      -- so the music starts with it (the roll stands still without music).
      ExitTitle()
      ActiveMouse()
      wait_frame()
      _playmusic(1, 1, 100)
      _BeginStaffroll("staffroll", true)
      wait_frame()
      _stopmusic()
      return exec_label("title", "top")
    end
    if GetVar("Result") == 3 then
      -- The load menu opens over the title; a load starts the saved scene.
      _LoadMenu()
    elseif GetVar("Result") == 4 then
      -- The ordinary close: the player is asked first.
      _QuitGame(false)
    end
    ActiveMouse()
    return return_label()
  end,
})
