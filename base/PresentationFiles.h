#pragma once

#include <QString>
#include <QStringView>

namespace tabulon {

// The extensions of every presentation format the readers take, each with its
// dot: .ppt .pptx .pptm, .pps .ppsx .ppsm, .pot .potx .potm, .odp .otp, and
// .fodp (a flat OpenDocument presentation, one XML file). The one list that
// the add-files dialog's first filter, the command-line driver's folder
// selection and the readers' own test share.
inline constexpr QStringView kPresentationExtensions[] = {
    u".ppt", u".pptx", u".pptm", u".pps", u".ppsx", u".ppsm",
    u".pot", u".potx", u".potm", u".odp", u".otp",  u".fodp",
};

// True when the file name ends, regardless of letter case, in one of those
// extensions.
bool HasPresentationExtension(QStringView name);

// The name patterns of those extensions, "*.ppt *.pps ...", for a file
// dialog's filter.
QString PresentationFilePatterns();

}  // namespace tabulon
