-- The scenario's entry file: start-up enters "top", which shows the title;
-- the title's はじめから enters "start", a restart "restart".

-- Shows one page: the speaker (and the speaker's face when given), the text
-- and, when given, the voice that starts with it; then waits for the reader.
-- The page is given no voice time: that would end it by itself once the
-- voice is over. AUTO waits for the voice on its own.
local function page(number, name, text, voice, face)
  _name(name)
  if face then _face(face) end
  _text(text)
  if voice then _playvoice(voice, false) end
  _page(number, 0, true)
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

-- The party the scene starts with: money to spend, a few items in the bag
-- (the sword worn by the player character), youkon in the party's pool, a
-- valet with youriki in the party and a second valet to take into it. The
-- getters read it all back before the line is printed.
local PLAYER, HINATA, SHIZUKU = 0x0A, 0x101, 0x102
local MONEY = 3 -- the game data's integer value that holds the money
local YOUKON = 4 -- and the one that holds the party's youkon pool
local WAGES = 10000
local CAVE = 0x25000001 -- the sample dungeon: its key enters its first floor
local POTION, HERB, SWORD, SHIELD, RING = 0x02000001, 0x02000002, 0x03000001, 0x04000001, 0x05000001
local STONES = 0x02000005 -- つぶて, the throwing item the cave gives
local CHARM = 0x02000006 -- 捕獲の札: captures a weakened コボルト as a valet
local WARP_SCROLL = 0x02000007 -- 転移の巻物: sends the reader elsewhere on the floor
local THUNDER_SCROLL = 0x02000008 -- 雷の巻物: strikes the foe ahead with lightning
local ANTIDOTE = 0x02000009 -- 毒消し草: cures the poison
local LIFE_FRUIT = 0x0200000A -- 命の木の実: back to full HP, shown as a revival
local SMOKE_BALL = 0x0200000B -- 煙玉: a puff of the default smoke
local FIRE_BOMB = 0x0200000C -- 火炎玉: bursts in flame on the foe ahead
local KNIFE = 0x03000004 -- 短剣: worn, the plain attack cuts with the knife
local SPEAR = 0x03000002 -- 鉄の槍: worn, the plain attack thrusts with the spear

local function give(id, count)
  return _DAT_MakeItem(id, count, 0, 0x10) and DAT_CanAddItem() == 0 and DAT_AddItem()
end

-- Whether the night scene stands. The pages before the choice build it as
-- the story goes; a game loaded at a later save point starts in a fresh
-- script state without it, and that save point builds it at once.
local night_stands = false

-- The night scene as it stands once the night has fallen: the night, the
-- star at the end of its way, the portrait on the left, the model at the
-- centre, the music and the rain.
local function night_scene()
  if night_stands then return end
  night_stands = true
  _layer("trial_night", "night", 255, 255, 255, 255, 2, -1, -1)
  _sprite("star", "star", 0.9, 0.25, "SPIN", true)
  _stand("s_aki_01", 4, 0, 0)
  _l2d_stand("s_shione", 2, 0, 0)
  _l2d_motion("idle", "", 2)
  _l2d_express("smile", "")
  _l2d_eyes(false, "")
  _l2d_touch("body", "tap_body", "", "")
  _playmusic(1, 1, 60)
  _playsound("rain", "amb", 60, -1)
end

-- Rain over the night while its first page is read: the backdrop scene's
-- thin streaks (kind 3, at most 4.8 units long at this size) fall past a
-- camera that looks a little down and slowly turns. They start 5.5 units
-- below the eye and fall 34.5 further, so they stay under the horizon and
-- leave the sky above it clear.
local function night_rain()
  _SceneSetInfo(3, 0.3, 1.2, 4, "rain_00")
  _SceneSetArea(30, -5.5, -40)
  _SceneSetFov(60)
  _SceneSetCamera(0, 0, -12, 0)
  _SceneSetCamera(30, 40, -12, 0)
  _SceneExec(false)
end

local function ready_party()
  BTL_EnterPlayer(PLAYER)
  _BTL_SetActivePlayer(PLAYER)
  DAT_SetSigned(MONEY, 300)
  local held = DAT_GetItemCount()
  local given = give(POTION, 3) and give(HERB, 5) and give(SWORD, 1) and give(SHIELD, 1) and give(RING, 1)
  if given and DAT_SelectItem(held + 3) and DAT_CanEquip(PLAYER) == 0 then DAT_Equip(PLAYER) end
  BTL_AddValet(HINATA)
  BTL_PartyInValet(HINATA)
  BTL_AddValet(SHIZUKU)
  DAT_SetSigned(YOUKON, 100)
  BTL_SetValetYouriki(HINATA, 20)
  local ready = given and DAT_GetSigned(MONEY) == 300 and DAT_GetItemCount() == held + 5
    and DAT_HasItem(HERB) and DAT_HasItem(RING)
    and DAT_SelectItem(held + 3) and DAT_GetSelectItemOwner() == PLAYER
    and DAT_SelectItem(held + 1) and DAT_GetSelectItemStack() == 3
    and string.find(_DAT_GetSelectItemShortName() or "", "傷薬", 1, true) ~= nil
    and DAT_GetSigned(YOUKON) == 100 and BTL_GetValetYouriki(HINATA) == 20
    and BTL_IsValetExist(HINATA) and BTL_IsValetExist(SHIZUKU) and BTL_GetPartyCount() == 1 and BTL_GetActivePlayer() == PLAYER
  DAT_UnselectItem()
  print(ready and "trial: party ready" or "trial: party not ready")
end

-- The floor's first inhabitants, as a dungeon's floor script puts them: the
-- party where the floor chooses (an unset cell; the active valets beside the
-- player), the floor's enemies in its own number, its stoppers, traps and
-- items, and the floor's rewards: a set of equipment laid out around the
-- middle of the first room (an unset cell), drawn from the drop table by the
-- reward grade (the second: the weapons that the grade records 10 and 20
-- take, protectors and an accessory).
local UNSET = 0x80000000
local NAN = 0 / 0 -- a camera value left as the floor has it
local REWARD_GRADE = 13 -- the game data's integer value that holds the reward grade

-- An item lies beside the player's start, to look at from the floor menu: a
-- 薬草 on the cell west of the player. The party stands at the middle of a
-- room, and the rooms of the usual floor are six cells wide or more, so that
-- cell is room floor.
local function lay_item_beside_player()
  local x, z = BTL_GetPlayerX(), BTL_GetPlayerZ()
  local laid = _DAT_MakeItem(HERB, 1, 0, 0x10) and _BTL_AddSelectItem(x - 1, z)
  DAT_UnselectItem()
  if not laid then print("trial: no item beside the player") end
end

-- A コボルト waits next to the player's start, south of it, or north when
-- that cell is taken: the first thing to attack.
local KOBOLD = 0x201
local function put_enemy_beside_player()
  local x, z = BTL_GetPlayerX(), BTL_GetPlayerZ()
  if not (_BTL_AddAnyUnit(KOBOLD, x, z + 1, 0, 1, 0, 0, 0) or _BTL_AddAnyUnit(KOBOLD, x, z - 1, 4, 1, 0, 0, 0)) then
    print("trial: no enemy beside the player")
  end
end

-- A 弓コボルト stands two cells from the player's start, north of it (else
-- north-west or north-east), facing it: it shoots its arrows at the player
-- from there and, once beside it, may whirl its blade at it. It is placed
-- last, so that the rest of the floor stands where it did without it.
local ARCHER = 0x204
local function put_archer_near_player()
  local x, z = BTL_GetPlayerX(), BTL_GetPlayerZ()
  if not (_BTL_AddAnyUnit(ARCHER, x, z - 2, 4, 1, 0, 0, 0) or _BTL_AddAnyUnit(ARCHER, x - 2, z - 2, 3, 1, 0, 0, 0)
      or _BTL_AddAnyUnit(ARCHER, x + 2, z - 2, 5, 1, 0, 0, 0)) then
    print("trial: no archer near the player")
  end
end

-- The way on: stairs outside the player's room, which ask whether to leave
-- the floor for the next one (the exit kind "next" is their code).
local STAIRS = 0x01000002
local NEXT_EXIT = -0x7FFFFFFF -- 0x80000001 as a signed 32-bit number
local function put_exit()
  if not _BTL_AddAnyUnit(STAIRS, UNSET, UNSET, 4, NEXT_EXIT, 0, 0, 0) then print("trial: no exit on the floor") end
end

-- An alarm trap, placed as the stairs are: stepping on it runs its skill,
-- which raises the floor's alarm and alerts the enemies. It is laid last, so
-- that the floor's other objects and enemies stand where they did without it.
local ALARM_TRAP = 0x01000003
local function put_alarm_trap()
  if not _BTL_AddAnyUnit(ALARM_TRAP, UNSET, UNSET, 4, 0, 0, 0, 0) then print("trial: no alarm trap on the floor") end
end

-- A poison trap two cells from the player's start, east where that is room
-- floor (else west, past the 薬草, or north), hidden until it goes off: the
-- first steps from the start find it. And a magic barrier, a floor object
-- placed as the stairs are. Both are laid after the alarm trap, so that the
-- rest of the floor stands where it did without them.
local POISON_TRAP = 0x01000004
local BARRIER = 0x000003F7
local function put_poison_trap_and_barrier()
  local x, z = BTL_GetPlayerX(), BTL_GetPlayerZ()
  if not (_BTL_AddAnyUnit(POISON_TRAP, x + 2, z, 4, 0, 0, 0, 0) or _BTL_AddAnyUnit(POISON_TRAP, x - 2, z, 4, 0, 0, 0, 0)
      or _BTL_AddAnyUnit(POISON_TRAP, x, z - 2, 4, 0, 0, 0, 0)) then
    print("trial: no poison trap on the floor")
  end
  if not _BTL_AddAnyUnit(BARRIER, UNSET, UNSET, 4, 0, 0, 0, 0) then print("trial: no barrier on the floor") end
end

local function populate_floor()
  if _BTL_SetPlayer(UNSET, UNSET, 4) then
    lay_item_beside_player()
    put_enemy_beside_player()
  else
    print("trial: no place for the party")
  end
  put_exit()
  _BTL_AddInitialEnemy(0, UNSET)
  BTL_AddInitialStop()
  BTL_AddInitialTrap_(false)
  BTL_AddInitialItem()
  DAT_SetSigned(REWARD_GRADE, 2)
  _BTL_AddRewardItem(UNSET, UNSET, 4, 0, 0)
  put_alarm_trap()
  put_poison_trap_and_barrier()
  put_archer_near_player()
  print("trial: floor populated, enemies " .. BTL_GetEnemyCount())
end

-- The player character takes up the shield for the cave (the party's camp
-- before the choice finds it carried and not worn).
local function wear_shield()
  for n = 1, DAT_GetItemCount() do
    if DAT_SelectItem(n) and DAT_GetSelectItemID() == SHIELD then
      if DAT_GetSelectItemOwner() ~= PLAYER and DAT_CanEquip(PLAYER) == 0 then DAT_Equip(PLAYER) end
      break
    end
  end
  DAT_UnselectItem()
end

-- A new floor, the set-up a floor script makes in its order: the battle, the
-- floor's serial, its grid and 3-D field, the population; then the set-up
-- ends (the first view; the script data saved with the floor in them).
-- ヒナタ goes down with the player: a valet is made active before the battle,
-- and the player wears the shield.
local function set_up_floor()
  BTL_SetValetActive(HINATA, true)
  wear_shield()
  local ready = _BTL_Initialize(false) and _BTL_InitFloor(CAVE, 0, 0, false) ~= 0
    and _BTL_LoadStratum(false)
  if not ready then return false end
  print("trial: floor ready")
  populate_floor()
  BTL_Initialized()
  return true
end

define_script("trial", {
  top = function()
    print("trial: top")
    return exec_label("title", "top")
  end,
  start = function()
    print("trial: start")
    -- Saving, loading and returning to the title are allowed from here on.
    _SetSystemFlag(0, true)
    _SetSystemFlag(1, true)
    _SetSystemFlag(2, true)
    ready_party()
    return jump_label("prologue")
  end,
  -- A save point once the party is ready: a game saved in this scene starts
  -- it again with the game data of the save and replays the pages read since
  -- (the party's camp is passed over: what was done there is in the data).
  -- What a label does before its save point would be done again on a load,
  -- so each save point opens a label of its own.
  prologue = function()
    _save("試しの場", "", false)
    -- Day fades in over black under the first page.
    _layer("", "", 255, 0, 0, 0, -1, -1, -1)
    _layer("trial_day", "day", 255, 255, 255, 255, 1, -1, -1)
    fade_in("day", 1.0)
    _playmusic(1, 1, 100)           -- music\bgm01a.wav, looping
    _playsound("rain", "amb", 60, -1) -- a named channel loops
    -- The party's camp over the day fading in, to ready the party before
    -- setting out: the bag, the valets and the options. The scene waits
    -- under it until the player leaves it; its セーブ and ロード leave it
    -- with "Result" 1 and 2, and the scene then opens the save or the load
    -- menu. Without a camp the pages follow in the same frame.
    if _DAT_Camp(1) then
      wait_frame()
      local result = GetVar("Result")
      print("trial: camp left, result " .. result)
      if result == 1 then
        _SaveMenu(false)
        wait_frame()
      elseif result == 2 then
        _LoadMenu()
        wait_frame()
      end
    end
    page(0, "アキ", "ようこそ、ここは試しの場。", nil, "aki")
    page(1, "アキ", "[ff8080]赤い言葉[]も、{漢字/かんじ}のルビも、このように出る。", "SH_0001")
    _volume(60, 0.5)
    -- Night comes in through the wipe rule, from the right.
    _layer("trial_night", "night", 255, 255, 255, 255, 2, -1, -1)
    _trans("night", "wipe", 0.2)
    fade_in("night", 2.0)
    wait_steps("night")
    _clear("day")
    night_rain()
    -- A star crosses the sky, slowing down.
    _sprite("star", "star", 0.1, 0.25, "SPIN", true)
    _effect(2, 0.9, 0.25, 0, 0, 0, 0, "", 2.0, -1)
    _effect(0, 0, 0, 0, 0, 0, 0, "star", 0, 0)
    wait_steps("star")
    page(2, "レン", "クリック、Enter、ホイールで次へ進む。")
    -- The rain stops when the page is left.
    _SceneRelease()
    -- A standing portrait comes in at the centre, then steps to the left.
    _stand("s_aki_01", 3, 0.3, 0)
    page(3, "アキ", "ここに立って……")
    _stand("s_aki_01", 4, 0.3, 0)
    page(4, "アキ", "左へ寄る。")
    -- A portrait model stands at the centre: it sways through its idle
    -- motions, smiles, follows the pointer with its eyes, waves when its
    -- body is clicked, and its mouth follows the voice of its page.
    _l2d_stand("s_shione", 2, 0.3, 0)
    _l2d_motion("idle", "", 2)
    _l2d_express("smile", "")
    _l2d_eyes(false, "")
    _l2d_touch("body", "tap_body", "", "")
    night_stands = true
    page(9, "シオネ", "わたしは動いて、話すこともできる。", "SH_0001")
    return jump_label("choose")
  end,
  -- A save point before the choice, saved at once in the automatic slot. It
  -- names no label of its own, so a game loaded from it resumes at this label
  -- and fast-forwards through the pages and the decisions made since; the
  -- night scene is built here when the game was loaded.
  choose = function()
    _save("どこへ行くか", "", true)
    night_scene()
    -- A choice of four; "Result" picks the label that follows.
    _name("アキ")
    _text("どこへ行く？")
    _select(1, false, 0, "海", "山", "街", "洞窟", "", "", "", "", "", "", "", "", "", "", "", "")
    wait_frame()
    return jump_label(({ "sea", "mountain", "town", "cave" })[GetVar("Result") + 1] or "town")
  end,
  sea = function()
    page(5, "アキ", "海へ行こう。")
    return jump_label("record")
  end,
  mountain = function()
    page(6, "アキ", "山へ登ろう。")
    return jump_label("record")
  end,
  -- The town: its shop (the goods of shop list 1), then the refinery, the
  -- storage and the barn (the valets' growth and the party). Each holds the
  -- scene until the player leaves it.
  town = function()
    page(7, "アキ", "街を歩こう。")
    _DAT_Camp(2, { 1 })
    wait_frame()
    print("trial: shop left, result " .. GetVar("Result"))
    _DAT_Camp(3)
    wait_frame()
    _DAT_Camp(4)
    wait_frame()
    -- The party's wages come before the barn: enough for a level of build-up
    -- beside a youriki rank and some youkon.
    DAT_SetSigned(MONEY, DAT_GetSigned(MONEY) + WAGES)
    return jump_label("barn")
  end,
  -- A save point after the wages, which a load must not pay again.
  barn = function()
    _save("牧場", "", false)
    night_scene()
    if _DAT_Camp(7) then wait_frame() end
    return jump_label("record")
  end,
  -- The cave: the first floor of the sample dungeon, set up and populated
  -- as a floor script does it, then run: the player's keys turn the party's
  -- leader and open the floor menu. The label waits frame by frame until the
  -- floor ends, which hands the scene back with the latest battle result set
  -- (an exit taken gives {4, the exit kind}): the pages before the run tell
  -- the player how to walk, attack and wait, and that the stairs lead on.
  -- A game saved on the floor (the floor menu's セーブ) holds the running
  -- floor: loaded, it comes back here through the save point at the choice,
  -- and the floor is rebuilt from the save in place of the set-up and the
  -- population. The pages are the same on both ways, so the load's
  -- fast-forward through the pages read ends where the floor was saved.
  cave = function()
    page(11, "アキ", "洞窟へ降りよう。")
    local ready
    if BTL_HasRestore() then
      ready = BTL_RestoreData()
      print(ready and "trial: floor restored" or "trial: the saved floor could not be restored")
    else
      -- A handful of つぶて to throw at the cave's enemies, a capture charm,
      -- a warp scroll, a thunder scroll, the remedies, a fire bomb, and a knife
      -- and a spear to wear in the camp in place of the sword; a restored floor
      -- has them in its saved bag already.
      if not give(STONES, 5) then print("trial: no つぶて given") end
      if not give(CHARM, 1) then print("trial: no 捕獲の札 given") end
      if not give(WARP_SCROLL, 1) then print("trial: no 転移の巻物 given") end
      if not give(THUNDER_SCROLL, 1) then print("trial: no 雷の巻物 given") end
      if not (give(ANTIDOTE, 1) and give(LIFE_FRUIT, 1) and give(SMOKE_BALL, 1)) then
        print("trial: no remedies given")
      end
      if not give(FIRE_BOMB, 1) then print("trial: no 火炎玉 given") end
      if not (give(KNIFE, 1) and give(SPEAR, 1)) then print("trial: no 短剣 and 鉄の槍 given") end
      DAT_UnselectItem()
      ready = set_up_floor()
    end
    if ready then
      BTL_SetVisible(true)
      -- While the pages are read the camera swings round to the party from
      -- the side and lights it; before the run it eases back behind the
      -- player, and the light fades.
      _BTL_LookBoss(0, NAN, NAN, NAN, 0.7, -0.25, 14, NAN, 0.9, 40)
      -- The table of the keys fades in over the upper screen while the pages
      -- tell how to play, and goes at once before the run, so the floor is
      -- seen whole from its first turn.
      _BTL_SetOperationGuide(true, 0.2, 0.3)
      if BTL_IsOperationGuide() then print("trial: operation guide shown") end
      page(13, "レン", "矢印で歩き、Enterで攻撃、Space＋Enterで足踏み。")
      page(14, "レン", "Tab＋矢印で向き、Spaceでメニュー。階段で次の階へ。")
      _BTL_SetOperationGuide(false, NAN, 0)
      _BTL_LookPlayer(20)
      if _BTL_Run() then
        print("trial: floor running")
        -- The scene comes back once the floor has ended (its controller gone).
        repeat
          wait_frame()
        until BTL_GetLatestResult() ~= 0 or not BTL_IsActive()
        print("trial: floor left, result " .. BTL_GetLatestResult() .. " " .. BTL_GetLatestValue())
      else
        print("trial: the floor did not run")
      end
      page(12, "アキ", "……暗いな。今日は引き返そう。")
    else
      print("trial: no floor")
    end
    _BTL_Release()
    return jump_label("record")
  end,
  -- The game so far goes into the second slot (shown as 002): the page says
  -- so, and the player is asked before an earlier game there is overwritten.
  record = function()
    page(10, "レン", "ここまでの旅を 002 番に記録する。")
    _SaveGameFile(1, 1)
    return jump_label("stars")
  end,
  -- A save point under the stars (the save of the second slot holds it); then
  -- two stars to click, "Code" tells which.
  stars = function()
    _save("星を選ぶ", "", false)
    night_scene()
    _sprite("star", "left_star", 0.3, 0.5, "SPIN", true)
    _sprite("star", "right_star", 0.7, 0.5, "SPIN", true)
    _setlink("left_star", 1, "SPIN", "", "", "", "")
    _setlink("right_star", 2, "SPIN", "", "", "", "")
    _startlink(false, "left_star", "")
    wait_frame()
    page(8, "レン", "星を選んだ。")
    while true do
      wait_frame()
    end
  end,
  -- A unit the party defeated on the floor: the battle names its race in
  -- "BtlParam" (and whether it was seized in "BtlResult") before it asks.
  kill = function()
    print("trial: kill " .. string.format("0x%08x", GetVar("BtlParam")) .. " " .. GetVar("BtlResult"))
  end,
  -- A unit the party captured: its race, and whether it joined (1) or was
  -- only taken (0).
  seize = function()
    print("trial: seize " .. string.format("0x%08x", GetVar("BtlParam")) .. " " .. GetVar("BtlResult"))
  end,
  restart = function()
    print("trial: restart")
    return jump_label("top")
  end,
})
