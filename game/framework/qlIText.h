#pragma once

#include "game/framework/qlCColourKV.h"
#include "game/framework/qlIWindowBase.h"
#include "game/framework/qlRect.h"

#include <cstdint>

namespace HV50
{

// A text window: its text, colours, layout and flags.
class qlIText : public qlIWindowBase
{
public:
    virtual int GetLineCount() = 0;
    // The bounds of the laid-out text at scale 1.0.
    virtual qlRect GetTextRect() = 0;
    virtual void Draw() = 0;
    // Makes a new text window the binding's own and sets it up (see Setup).
    virtual void CreateText(const TString& text, int width, int height, int flags, const TString& fontName,
                            int size, qlCColourKV colour) = 0;
    // Sets up the held text window: with a width and height, lays the text out in that box and
    // sizes the window to it; false (and nothing done) when either is 0.
    virtual bool Setup(const TString& text, int width, int height, int flags, const TString& fontName,
                       int size, qlCColourKV colour) = 0;
    // Lays the current text out again.
    virtual void LayoutText() = 0;
    // Null sets no colour.
    virtual void SetColour(qlCColourKV* colour) = 0;
    virtual TString GetText() = 0;
    virtual void SetText(TString text) = 0;
    virtual std::uint32_t GetFlags() = 0;
    virtual void SetFlags(std::uint32_t flags) = 0;
};

} // namespace HV50
