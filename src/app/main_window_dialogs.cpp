#include "app/main_window_dialogs.h"

#include "report/application_title.h"

#include <QMessageBox>

namespace tablinor {

bool RunColorsDialog(QWidget* parent, tyConfig& /*config*/)
{
    QMessageBox::information(parent, ApplicationTitle(), QStringLiteral("The colors dialog is not available yet."));
    return false;
}

void RunHeaderDialog(QWidget* parent, const tyHeader& header)
{
    QMessageBox::information(parent, QStringLiteral("Header"),
                             QStringLiteral("Mode: %1\nLeft file: %2\nRight file: %3")
                                 .arg(header.Mode, header.LeftFile, header.RightFile));
}

void RunAboutBox(QWidget* parent)
{
    QMessageBox::about(parent, QStringLiteral("About... / A propos de..."), ApplicationTitle());
}

void RunUsagePing()
{
}

} // namespace tablinor
