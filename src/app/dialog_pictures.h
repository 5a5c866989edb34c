#pragma once

#include <QIcon>
#include <QPixmap>
#include <QString>

namespace tablinor {

// A picture of the dialogs by file name, such as "about_box_logo.png"; null when unknown.
QPixmap DialogPicture(const QString& Name);
QIcon DialogIcon(const QString& Name);

}  // namespace tablinor
