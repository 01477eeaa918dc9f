#pragma once

namespace HV50
{

// Key stems and marker texts the game shares between its modules.
namespace GameStrings
{
inline constexpr char kAct[] = "act";
inline constexpr char kAct1[] = "act1";
inline constexpr char kSubScenesStart[] = "subScenesStart ";
inline constexpr char kSubScenesRunEnd[] = "subScenesRunEnd ";
inline constexpr char kSubScenesActEnd[] = "subScenesActEnd ";
inline constexpr char kItem[] = "item";
inline constexpr char kItemTex[] = "itemTex";
inline constexpr char kLev[] = "lev";
inline constexpr char kLevData[] = "levData";
inline constexpr char kCurrLev[] = "currLev";
inline constexpr char kHintTutorial[] = "hintTutorial";
inline constexpr char kHint[] = "hint";
inline constexpr char kHOGTutorial[] = "HOGTutorial";
inline constexpr char kReq[] = "req";
inline constexpr char kHOGSubSceneTutorial[] = "HOGSubSceneTutorial";
inline constexpr char kSubH[] = "subH";
inline constexpr char kSubSceneTutorial[] = "subSceneTutorial";
inline constexpr char kSub[] = "sub";
inline constexpr char kInvTutorial[] = "invTutorial";
inline constexpr char kInv[] = "inv";

// The game modes and medals the hiscore service knows, in their order.
inline constexpr const char* kGameModeNames[] = {"quorrel_easy", "quorrel_medium", "quorrel_difficult"};
inline constexpr const char* kMedalNames[] = {"halvern_medal1", "halvern_medal2"};
} // namespace GameStrings

} // namespace HV50
