// Renders the main window with the example report, for a person to look at.
#include "app/main_window.h"

#include "main_window_fixture.h"

#include <QImage>
#include <QLocale>
#include <QScopeGuard>
#include <gtest/gtest.h>

using namespace tablinor;
using namespace tablinor::testing;

TEST(MainWindowScreenshot, TheExampleReportIsRenderedToAPngInTheBuildFolder)
{
    // The example's "produced" date is written the way a US system shows dates.
    const QLocale userLocale;
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    const auto restore = qScopeGuard([&] { QLocale::setDefault(userLocale); });
    TFakeDesktop desktop;
    desktop.openAnswers = {QStringLiteral(TABLINOR_SOURCE_DIR "/examples/comparison-report.html")};
    TfrmMain window(desktop.Hooks());
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    Click(window, "bbtOpen");
    ASSERT_TRUE(desktop.errors.isEmpty()) << desktop.errors.join(u'\n').toStdString();

    const QString path = QStringLiteral(TABLINOR_BINARY_DIR "/tablinor-main-window.png");
    const QImage image = window.grab().toImage();
    ASSERT_TRUE(image.save(path, "PNG"));
    EXPECT_EQ(QImage(path).size(), QSize(635, 365));
    EXPECT_EQ(window.windowTitle(), QStringLiteral("Tablinor Html to Excel  - comparison-report.html"));
}
