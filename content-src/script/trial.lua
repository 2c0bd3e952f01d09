-- The scenario's entry file: start-up enters "top", a restart "restart".
define_script("trial", {
  top = function()
    print("trial: top")
    while true do
      wait_frame()
    end
  end,
  restart = function()
    print("trial: restart")
    return jump_label("top")
  end,
})
