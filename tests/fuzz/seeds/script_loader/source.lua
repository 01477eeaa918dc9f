local t = {1, 2, "three"}
function Update(s) return #t + s end
