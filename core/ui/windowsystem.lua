-- The Lua half of the window system, run once per window script (chunk "gScreenInit") after the
-- native globals, the window types and the message metatable exist. Game scripts run later in
-- the same state and may replace any of these functions: they are ordinary globals.

-- Constants ------------------------------------------------------------------------------------

kHAlignLeft, kHAlignCenter, kHAlignRight = 0, 1, 2
kVAlignTop, kVAlignCenter, kVAlignBottom = 0, 4, 8
kNoWrap = 16
kPush, kToggle, kRadio = 0, 1, 2
kAllLayers = -1
kCenter, kMax = 80000, 160000
kDefault = 128
kPushButtonAlignment = kHAlignCenter + kVAlignCenter
kRadioButtonAlignment = kHAlignLeft + kVAlignCenter
kToggleButtonAlignment = kHAlignCenter + kVAlignCenter

kGeneric = 0
kCloseWindow = 1
kDefaultAction = 2
kButtonPress = 3
kPressAnyKey = 4
kQuitNow = 5
kModalClosed = 6
kTextEditChanged = 7
kCommandOnly = 8
kSliderValChanged = 9
kSliderMouseUp = 10
kSliderPageUp = 11
kSliderPageDown = 12
kLowMemoryWarning = 13
kUserMessageBase = 1000

kCmdLine, kLevel, kSubLevel, kPause, kMute = "cmdline", "level", "sublevel", "pause", "mute"
kBreakNow, kScore, kGameMode, kGameOver = "breaknow", "score", "gamemode", "gameover"
kRestartButton, kSystemMode = "restartbutton", "systemmode"
kCheatMode, kComputerId, kInstallKey = "cheatmode", "computerid", "installkey"
kGameName, kGameVersion, kEncryptionKey = "gamename", "version", "encryptionkey"
kHiscoreLocalOnly, kHiscoreAnonymous = "hiscorelocal", "hiscoreanon"
kTimePause, kTimeDefault = -1, -2

-- State ----------------------------------------------------------------------------------------

gDeferredCommand = nil
gReturnValue = nil
idtable = {}
gParent = {}
gCurrentDefaultStyle = {}
gCurID = 100
gBeginGroup = 0
gClosedWindows = {}
gCommandQueue = {}
gMessageQueue = {}
gDialogTable = {}
gAnimData = {}
-- Named by game scripts as the style to start from.
DefaultStyle = {}

-- Colours and the parent list ------------------------------------------------------------------

function Color(r, g, b, a)
  if not a then
    return {r / 255, g / 255, b / 255, 1}
  end
  return {r / 255, g / 255, b / 255, a / 255}
end

function FColor(r, g, b, a)
  return {r, g, b, a or 1}
end

function Push(w)
  table.insert(gParent, 1, w)
end

function Pop()
  table.remove(gParent, 1)
end

-- Creation and styles --------------------------------------------------------------------------

function DoWindow(t)
  t.beginGroup = gBeginGroup
  gBeginGroup = 0
  GenericCreate(t)
  MakeDialog(t)
  PopWindow()
end

function MakeDialog(t)
  local style = gCurrentDefaultStyle
  if t.name and t.name ~= "" then
    SetWindowName(t.name)
  end
  for _, step in ipairs(t) do
    step()
  end
  typename = t.typename
  SetDefaultStyle(style)
  if typename then
    PostCreate(t, typename)
  end
end

function Creating(name, t) end

function CustomCreator(x) end

function SetBeginGroup(x)
  gBeginGroup = 1
end

function BeginGroup()
  return function() SetBeginGroup() end
end

function Group(t)
  return function() MakeDialog(t) end
end

function SelectLayer(n)
  return function() DoSelectLayer(n) end
end

function FitToChildren()
  return function() DoFitToChildren() end
end

function SetDefault(x)
  return function() end
end

function SetFocus(name)
  RealSetFocus(name)
end

function GetTag(t, key, inChain)
  local value = t[key]
  if value ~= nil and value ~= false then
    return value
  end
  if not inChain then
    return GetTag(gCurrentDefaultStyle, key, true)
  end
  if t.parent then
    return GetTag(t.parent, key, true)
  end
  return nil
end

function SetDefaultStyle(s)
  gCurrentDefaultStyle = s
end

function SetStyle(s)
  return function() SetDefaultStyle(s) end
end

function AppendStyle(s)
  return function()
    s.parent = gCurrentDefaultStyle
    SetDefaultStyle(s)
  end
end

function ModifyStyle(s)
  return function()
    for key, value in pairs(s) do
      gCurrentDefaultStyle[key] = value
    end
  end
end

function PopStyle()
  return function()
    if gCurrentDefaultStyle.parent then
      SetDefaultStyle(gCurrentDefaultStyle.parent)
    end
  end
end

-- Layout (scripts have no math library: plain arithmetic) --------------------------------------

function DistributeX(n)
  divisor = n + 1
  d = {}
  for i = 1, n do
    d[i] = i / divisor * gDialogWidth
  end
  return d
end

function DistributeY(n)
  local divisor = n + 1
  local d = {}
  for i = 1, n do
    d[i] = i / divisor * gDialogHeight
  end
  return d
end

-- Messages and waiting -------------------------------------------------------------------------

-- Queued messages and commands are taken oldest first, so that two presses are handled in the
-- order they came.
function WaitForMessage(timeout, skipQueue)
  if not skipQueue and #gMessageQueue > 0 then
    message = table.remove(gMessageQueue, 1)
    return message
  end
  local msg, cmd = HandleGetMessage(timeout)
  if cmd then
    gYieldResult = cmd()
    return WaitForMessage(timeout, skipQueue)
  end
  if #gCommandQueue > 0 then
    local queued = table.remove(gCommandQueue, 1)
    gYieldResult = queued()
    if msg ~= nil then
      table.insert(gMessageQueue, msg)
    end
    return WaitForMessage(timeout, skipQueue)
  end
  return msg
end

function FlushMessages()
  while HandleGetMessage(1) do
  end
  gCommandQueue = {}
  gMessageQueue = {}
end

function Yield(...)
  return coroutine.yield(...)
end

function Pause(ms, breakOnKey)
  breakOnKey = breakOnKey or false
  local stop = GetTimer() + ms
  while GetTimer() < stop do
    local msg = WaitForMessage(stop - GetTimer(), true)
    if msg ~= nil then
      if breakOnKey and msg.type == kPressAnyKey then
        return
      end
      table.insert(gMessageQueue, msg)
    end
  end
end

-- Modal flow -----------------------------------------------------------------------------------

-- ReadFile loads and calls in two steps: a coroutine cannot yield across dofile's C frame, and
-- dialog files wait (DoModal, Pause) at their top level.
function ReadFile(file)
  local chunk, message = loadfile(file)
  if not chunk then
    error(message, 2)
  end
  return chunk()
end

function WaitForCloseMessage(id)
  while true do
    local msg = WaitForMessage()
    if msg ~= nil then
      gLastMessage = msg
      if msg.type == kModalClosed then
        if msg.name == id then
          return
        end
        gClosedWindows[msg.name] = true
      end
    end
    if gClosedWindows[id] then
      gClosedWindows[id] = nil
      return
    end
  end
end

function DoModal(file)
  local id = PushModal(file)
  ReadFile(file)
  DoFitToChildren()
  WaitForCloseMessage(id)
  local value = gReturnValue
  gReturnValue = nil
  return value
end

function DoMainWindow(file)
  PushModal(file)
  local depth = GetWindowDepth()
  ReadFile(file)
  DoFitToChildren()
  repeat
    gLastMessage = WaitForMessage()
  until GetWindowDepth() < depth
end

function DisplayDialog(t)
  local f = t[1]
  if not f or f == "" then
    DebugOut("DisplayDialog called with empty script; aborting")
    return
  end
  local id = PushModal(f)
  gDialogTable = t
  ReadFile(f)
  WaitForCloseMessage(id)
  local value = gReturnValue
  gReturnValue = nil
  return value
end

function ModalReturn(v)
  gReturnValue = v
end

function CloseWindow(v)
  PostMessage(CreateCloseMessage())
  if v then
    ModalReturn(v)
  end
end

function PopModal(name)
  DoPopModal(name)
end

function SwapToModal(file)
  ClearModalChildren()
  ReadFile(file)
  DoFitToChildren()
end

-- Without a movie, the picture shows until the time-out or a key; without either, the modal
-- window goes again at once so that it does not swallow every input.
function DisplaySplash(movie, image, time)
  local id = PushModal("DisplaySplash")
  local translate = GetTag({}, "translate") or false
  local allowInput = GetTag({}, "allowInput") or false
  inMovie = StartMovie(movie, translate, allowInput)
  local deadline = GetTimer() + time
  local disableAbort = GetTag({}, "disableAbort") or false
  if not inMovie then
    local overlay = GetTag({}, "splashoverlay") or Group({})
    if not image then
      PopModal(id)
      return
    end
    MakeDialog{Bitmap{name = "splashimage", image = image, autoscale = true, overlay}}
    UpdateWindow()
    Pause(50)
    UpdateWindow()
    Pause(50)
  end
  if inMovie or ImageLoaded("splashimage") then
    while true do
      local msg = WaitForMessage(1)
      if not inMovie and GetTimer() > deadline then
        DebugOut("timeout!")
        break
      end
      if msg ~= nil then
        if msg.type == kCloseWindow then
          DebugOut("message == kCloseWindow")
          break
        elseif msg.type == kModalClosed and msg.name == id then
          DebugOut("message == kModalClosed")
          break
        elseif msg.type == kModalClosed then
          gClosedWindows[msg.name] = true
        end
        if not disableAbort and msg.type == kPressAnyKey then
          break
        end
      end
      if inMovie and not IsMoviePlaying() then
        break
      end
    end
  end
  if inMovie then
    StopMovie()
  end
  PopModal(id)
end

-- Movies: the native call runs outside the coroutine, which gets its result back from Yield --

function StartMovie(movie, translate, allowInput)
  DebugOut("StartMovie: Movie:" .. tostring(movie) .. " Translate:" .. tostring(translate) ..
           "  AllowInput:" .. tostring(allowInput))
  gDeferredCommand = function() return _StartMovie(movie, translate, allowInput) end
  local result = Yield()
  DebugOut("StartMovie xResult = " .. tostring(result))
  return result
end

function IsMoviePlaying()
  gDeferredCommand = function() return _IsMoviePlaying() end
  return Yield()
end

function SetMovieVariable(name, value)
  gDeferredCommand = function() return _SetMovieVariable(name, value) end
  return Yield()
end

function GetMovieVariable(name, default)
  gDeferredCommand = function() return _GetMovieVariable(name, default) end
  return Yield()
end

-- Files, strings, hotkeys, loading -------------------------------------------------------------

function GetString(id, a1, a2, a3, a4, a5)
  local function Text(a)
    if not a then
      return ""
    end
    return tostring(a)
  end
  return _GetString(id, Text(a1), Text(a2), Text(a3), Text(a4), Text(a5))
end

function SetBitmap(name, image, scale)
  _SetBitmap(name, image, scale or 1)
end

function SetState(key, value)
  if value == true then
    value = 1
  elseif value == false then
    value = 0
  end
  _SetState(tostring(key), tostring(value))
end

function RegisterHotkey(key, button)
  if key and button then
    _RegisterHotkey(key, button)
  end
end

function Load(file, t)
  _Load(file, t or "")
end

function Unload(file, t)
  _Unload(file, t or "")
end

local pendingUnloads = {}

function DelayedUnload(file, t)
  table.insert(pendingUnloads, {file, t})
end

function Flush()
  for _, entry in ipairs(pendingUnloads) do
    Unload(entry[1], entry[2])
  end
  pendingUnloads = {}
end

-- Animation-script commands, run by key frames with thisAnim set -------------------------------

function Gosub(timeline, frame)
  thisAnim.stack = thisAnim.stack or {}
  thisAnim.stack[#thisAnim.stack + 1] = thisAnim.current
  thisAnim.switchtotimeline = timeline
  if frame then
    thisAnim.jumpto = frame
  end
end

function Returnsub()
  local stack = thisAnim.stack
  local top = stack and stack[#stack]
  if not top then
    _ALERT("Error! Animation stack empty, but Returnsub() was called!")
    return
  end
  stack[#stack] = nil
  thisAnim.switchtotimeline = top.a
  thisAnim.jumpto = top.kf + 1
end

function GotoFrame(frame)
  thisAnim.jumpto = frame
end

function GotoTimeline(timeline, frame)
  thisAnim.switchtotimeline = timeline
  if frame then
    thisAnim.jumpto = frame
  end
end

-- Inert functions, defined so that scripts can call them on every platform ---------------------

local function Nothing() end
local function Zero() return 0 end

for _, name in ipairs{"FB_SetState", "Facebook_PostNewsStream", "Facebook_PostPhoto",
                      "Facebook_FriendList", "FBPauseAudio", "Facebook_TriggerMedalPopup",
                      "Facebook_StartLogin", "Facebook_UpdateLogin", "Facebook_StopLogin",
                      "Facebook_StartLogout", "Facebook_UpdateLogout", "Facebook_StopLogout",
                      "Facebook_IsLoggedIn", "Facebook_SaveCurrentUser",
                      "Facebook_LogoutCurrentUser", "Facebook_RemoveRequest",
                      "SetGlobalIntPreference", "CommitQueuedSaves"} do
  _G[name] = Nothing
end
for _, name in ipairs{"FB_GetScreenWidth", "FB_GetScreenHeight", "GetModalWindowTime",
                      "GetGlobalIntPreference"} do
  _G[name] = Zero
end

function FB_GetTopModalWindow()
  return ""
end

function IsModalWindowOpen()
  return false
end

function Facebook_IsVersionTwo()
  return false
end
