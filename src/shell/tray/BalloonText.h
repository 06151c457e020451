#pragma once
// The Windows-1251 balloon texts as a balloon shows them: Unicode, cut to
// what a balloon holds, lines broken by line feeds.

#include <QString>
#include <string>

namespace tovinex {

inline constexpr int kBalloonTitleLength = 63;
inline constexpr int kBalloonTextLength = 255;

QString BalloonTitle(const std::string& title);
QString BalloonText(const std::string& text);

}  // namespace tovinex
