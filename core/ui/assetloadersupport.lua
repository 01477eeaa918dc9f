-- The asset-list support functions, built on the natives a TAssetLoader registers:
-- GetNextFile, _AddFiles, _StartAtlas and _EndAtlas. The globals file and exclude are the
-- functions' working variables; list scripts may read them.

function DoAddFiles(pattern, exclude, recursive)
  file = ""
  repeat
    file = GetNextFile(pattern, file, recursive)
    if file ~= "" then
      _AddFiles(file, exclude, false)
    end
  until file == ""
end

function CleanFiles(mask)
  if string.sub(mask, -1) == "*" then
    return string.sub(mask, 1, -2)
  end
  return mask
end

function Add(mask)
  DoAddFiles(CleanFiles(mask), false, false)
end

function AddTree(mask)
  DoAddFiles(CleanFiles(mask), false, true)
end

function Exclude(mask)
  DoAddFiles(CleanFiles(mask), true, false)
end

function ExcludeTree(mask)
  DoAddFiles(CleanFiles(mask), true, true)
end

function AsAtlas(t)
  return function()
    _StartAtlas(t.name or "")
    Load(t)
    _EndAtlas()
  end
end

function HandleMask(mask)
  exclude = false
  if string.sub(mask, 1, 1) == "-" then
    mask = string.sub(mask, 2)
    exclude = true
  end
  DoAddFiles(CleanFiles(mask), exclude, true)
end

function Load(t)
  for _, entry in ipairs(t) do
    if type(entry) == "table" then
      Load(entry)
    elseif type(entry) == "function" then
      entry()
    else
      HandleMask(entry)
    end
  end
end
