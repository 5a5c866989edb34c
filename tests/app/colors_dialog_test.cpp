#include "app/colors_dialog.h"

#include "app/up_down_control.h"

#include <QCheckBox>
#include <QColorDialog>
#include <QFontComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>

using namespace tablinor;

namespace {

// Stands in for the platform's chooser: records what it was handed and answers from a script.
struct TFakeChooser {
    struct TCall {
        std::uint32_t Start;
        QList<std::uint32_t> Custom;
    };
    QList<TCall> Calls;
    std::optional<std::uint32_t> Answer;

    TColorChooser Function()
    {
        return [this](std::uint32_t Start, const QList<std::uint32_t>& Custom, QWidget*) {
            Calls.append({Start, Custom});
            return Answer;
        };
    }
};

template <class T>
T* Child(QWidget& Dialog, const char* Name)
{
    T* Found = Dialog.findChild<T*>(QString::fromLatin1(Name));
    EXPECT_NE(Found, nullptr) << Name;
    return Found;
}

void Click(QWidget& Dialog, const char* Name)
{
    if (auto* Button = Child<QAbstractButton>(Dialog, Name)) Button->click();
}

void TypeInto(QLineEdit* Edit, const QString& Text)
{
    Edit->selectAll();
    QTest::keyClick(Edit, Qt::Key_Delete);
    QTest::keyClicks(Edit, Text);
}

tyConfig SomeConfig()
{
    tyConfig Config = DefaultConfig();
    Config.FontName = QStringLiteral("DejaVu Sans");
    Config.FontSize = 12;
    Config.FontColorHighlight = 0x00332211;
    Config.HighlightBold = false;
    Config.TitleA = QStringLiteral("Left");
    Config.TitleB = QStringLiteral("Right");
    return Config;
}

QColor Rgb(std::uint32_t BGR) { return QColor(int(BGR & 0xFF), int((BGR >> 8) & 0xFF), int((BGR >> 16) & 0xFF)); }

// The seven colour buttons and the field each one edits.
struct TColorButton {
    const char* Name;
    std::uint32_t tyConfig::*Field;
};
const TColorButton ColorButtons[] = {
    {"bbtFontNormal", &tyConfig::FontColorNormal},        {"bbtFontHighlight", &tyConfig::FontColorHighlight},
    {"bbtBackground", &tyConfig::HighlightBackground},    {"bbtFontColorA", &tyConfig::FontColorA},
    {"bbtBackgroundColorA", &tyConfig::BackgroundColorA}, {"bbtFontColorB", &tyConfig::FontColorB},
    {"bbtBackgroundColorB", &tyConfig::BackgroundColorB},
};

}  // namespace

TEST(ColorsDialog, EachColourButtonPresetsTheCustomColoursAndEditsItsField)
{
    TFakeChooser Chooser;
    TfrmColor Dialog(SomeConfig(), Chooser.Function());
    std::uint32_t Next = 0x00010203;
    for (const TColorButton& Button : ColorButtons) {
        const std::uint32_t Before = Dialog.LocalConfig().*Button.Field;
        Chooser.Answer = std::nullopt;
        Click(Dialog, Button.Name);
        EXPECT_EQ(Dialog.LocalConfig().*Button.Field, Before) << Button.Name << ": a cancelled choice changes nothing";
        Chooser.Answer = ++Next;
        Click(Dialog, Button.Name);
        EXPECT_EQ(Dialog.LocalConfig().*Button.Field, Next) << Button.Name;
        ASSERT_EQ(Chooser.Calls.size(), 2);
        EXPECT_EQ(Chooser.Calls[0].Start, Before) << Button.Name;
        EXPECT_EQ(Chooser.Calls[1].Custom, CustomColors()) << Button.Name;
        Chooser.Calls.clear();
    }
}

TEST(ColorsDialog, CustomColoursAreTheFourteenInOrderAndClearTheRest)
{
    const QList<std::uint32_t> Expected = {0x00585858, 0x00868686, 0x00B9B9B9, 0x00DEDEDE, 0x00ECECEC,
                                           0x00965826, 0x00CA9865, 0x00D4B294, 0x00E6D3C3, 0x001E00C3,
                                           0x0014BEFF, 0x008CE6FF, 0x0069912D, 0x00AACD8C};
    EXPECT_EQ(CustomColors(), Expected);

    for (int I = 0; I < QColorDialog::customCount(); ++I) QColorDialog::setCustomColor(I, Qt::red);
    PresetCustomColors(CustomColors());
    // 0x001E00C3 is crimson: red C3, green 00, blue 1E.
    EXPECT_EQ(QColorDialog::customColor(9), QColor(0xC3, 0x00, 0x1E));
    EXPECT_EQ(QColorDialog::customColor(10), QColor(0xFF, 0xBE, 0x14));
    for (int I = 0; I < 14; ++I) EXPECT_EQ(QColorDialog::customColor(I), Rgb(Expected[I])) << I;
    for (int I = 14; I < QColorDialog::customCount(); ++I)
        EXPECT_EQ(QColorDialog::customColor(I), QColor(Qt::white)) << I;
}

TEST(ColorsDialog, EditConfigReturnsTheCopyOnlyOnOk)
{
    for (const char* Closer : {"BitBtn1", "BitBtn2", "Escape", "Frame"}) {
        const tyConfig Original = SomeConfig();
        tyConfig Config = Original;
        TFakeChooser Chooser;
        Chooser.Answer = 0x00ABCDEF;
        const bool Ok = EditConfig(Config, nullptr, Chooser.Function(), [&](QDialog& Dialog) {
            Dialog.show();
            for (const TColorButton& Button : ColorButtons) Click(Dialog, Button.Name);
            Click(Dialog, "sbtBold");
            TypeInto(Child<QLineEdit>(Dialog, "ledtFontSize"), "33");
            TypeInto(Child<QLineEdit>(Dialog, "ledtTitleA"), "  Mine  ");
            if (QByteArray(Closer) == "Escape") QTest::keyClick(&Dialog, Qt::Key_Escape);
            else if (QByteArray(Closer) == "Frame") Dialog.close();
            else Click(Dialog, Closer);
            EXPECT_FALSE(Dialog.isVisible());
            return Dialog.result();
        });
        if (QByteArray(Closer) == "BitBtn2") {
            EXPECT_TRUE(Ok);
            for (const TColorButton& Button : ColorButtons) EXPECT_EQ(Config.*Button.Field, 0x00ABCDEFu) << Button.Name;
            EXPECT_TRUE(Config.HighlightBold);
            EXPECT_EQ(Config.FontSize, 33);
            EXPECT_EQ(Config.TitleA, "Mine");
            EXPECT_EQ(Config.TitleB, Original.TitleB);
        } else {
            EXPECT_FALSE(Ok) << Closer;
            EXPECT_EQ(Config, Original) << Closer;
        }
    }
}

TEST(ColorsDialog, WorkbookChoicesShowTheRecordAndReturnOnlyOnOkOrReset)
{
    for (const char* Closer : {"BitBtn1", "BitBtn2", "Reset"}) {
        tyConfig Original = SomeConfig();
        Original.FilterTitles = true;
        tyConfig Config = Original;
        TFakeChooser Chooser;
        const bool Ok = EditConfig(Config, nullptr, Chooser.Function(), [&](QDialog& Dialog) {
            EXPECT_EQ(Child<QTabWidget>(Dialog, "PageControl1")->tabText(2), "Workbook");
            EXPECT_FALSE(Child<QCheckBox>(Dialog, "cbxFreezeTitles")->isChecked());
            EXPECT_TRUE(Child<QCheckBox>(Dialog, "cbxFilterTitles")->isChecked());
            EXPECT_FALSE(Child<QCheckBox>(Dialog, "cbxNumbersAsNumbers")->isChecked());
            Click(Dialog, "cbxFreezeTitles");
            Click(Dialog, "cbxNumbersAsNumbers");
            if (QByteArray(Closer) == "Reset") {
                Click(Dialog, "BitBtn3");
                for (const char* Box : {"cbxFreezeTitles", "cbxFilterTitles", "cbxNumbersAsNumbers"})
                    EXPECT_FALSE(Child<QCheckBox>(Dialog, Box)->isChecked()) << Box;
                Click(Dialog, "BitBtn2");
            } else {
                Click(Dialog, Closer);
            }
            return Dialog.result();
        });
        if (QByteArray(Closer) == "BitBtn1") {
            EXPECT_FALSE(Ok);
            EXPECT_EQ(Config, Original);
        } else if (QByteArray(Closer) == "BitBtn2") {
            EXPECT_TRUE(Ok);
            EXPECT_TRUE(Config.FreezeTitles && Config.FilterTitles && Config.NumbersAsNumbers);
        } else {
            EXPECT_TRUE(Ok);
            EXPECT_EQ(Config, DefaultConfig());
        }
    }
}

TEST(ColorsDialog, ControlsShowTheRecordWhenOpened)
{
    tyConfig Config = SomeConfig();
    Config.FontSize = 150;
    Config.HighlightBold = true;
    TfrmColor Dialog(Config, TFakeChooser().Function());
    EXPECT_EQ(Dialog.windowTitle(), "Colors");
    EXPECT_EQ(Dialog.size(), QSize(500, 314));
    EXPECT_EQ(Child<QTabWidget>(Dialog, "PageControl1")->tabText(0), "Grid texts");
    EXPECT_EQ(Child<QTabWidget>(Dialog, "PageControl1")->tabText(1), "File identifications");
    EXPECT_EQ(Child<QFontComboBox>(Dialog, "cbxFontName")->currentText(), "DejaVu Sans");
    EXPECT_EQ(Child<QFontComboBox>(Dialog, "cbxFontName")->fontFilters(), QFontComboBox::ScalableFonts);
    // The up-down control keeps to 0..100, and the edit's handler takes what it shows.
    EXPECT_EQ(Child<QLineEdit>(Dialog, "ledtFontSize")->text(), "100");
    EXPECT_EQ(Dialog.LocalConfig().FontSize, 100);
    EXPECT_EQ(Child<QLineEdit>(Dialog, "ledtTitleA")->text(), "Left");
    EXPECT_EQ(Child<QLineEdit>(Dialog, "ledtTitleB")->text(), "Right");
    EXPECT_TRUE(Child<QToolButton>(Dialog, "sbtBold")->isChecked());
    EXPECT_TRUE(Child<QPushButton>(Dialog, "BitBtn2")->isDefault());
    EXPECT_EQ(Child<QPushButton>(Dialog, "BitBtn1")->text(), "Annuler");
}

TEST(ColorsDialog, FontNameFollowsTheChooserAndKeepsAnUninstalledName)
{
    tyConfig Config = SomeConfig();
    Config.FontName = QStringLiteral("No Such Font 123");
    TfrmColor Dialog(Config, TFakeChooser().Function());
    auto* Fonts = Child<QFontComboBox>(Dialog, "cbxFontName");
    EXPECT_EQ(Fonts->currentText(), "No Such Font 123");
    EXPECT_EQ(Dialog.LocalConfig().FontName, "No Such Font 123");

    const int Index = Fonts->findText("DejaVu Serif");
    ASSERT_GE(Index, 0) << "fonts-dejavu-core is expected to be installed";
    Fonts->setCurrentIndex(Index);
    EXPECT_EQ(Dialog.LocalConfig().FontName, "DejaVu Serif");
    EXPECT_EQ(Dialog.SampleGrid().Font().family(), "DejaVu Serif");
}

TEST(ColorsDialog, FontSizeEditRules)
{
    struct TCase {
        QString Typed;
        QString Shown;
        int Size;
    };
    const TCase Cases[] = {
        {"", "", 10},                                            // not a whole number gives 10
        {"7", "7", 7},     {"0", "0", 0}, {"1234", "123", 123},  // at most three characters
        {"1x2", "12", 12},                                       // digits only
        {"-5", "5", 5},    {" ", "", 10},
    };
    TfrmColor Dialog(SomeConfig(), TFakeChooser().Function());
    auto* Edit = Child<QLineEdit>(Dialog, "ledtFontSize");
    for (const TCase& Case : Cases) {
        TypeInto(Edit, Case.Typed);
        EXPECT_EQ(Edit->text(), Case.Shown) << Case.Typed.toStdString();
        EXPECT_EQ(Dialog.LocalConfig().FontSize, Case.Size) << Case.Typed.toStdString();
    }
    // An emptied edit redraws the sample in 10-point text.
    TypeInto(Edit, "24");
    EXPECT_EQ(Dialog.SampleGrid().Font().pointSize(), 24);
    TypeInto(Edit, "");
    EXPECT_EQ(Dialog.SampleGrid().Font().pointSize(), 10);

    auto* UpDown = Child<TUpDown>(Dialog, "udFontSize");
    EXPECT_EQ(UpDown->Min(), 0);
    EXPECT_EQ(UpDown->Max(), 100);
    TypeInto(Edit, "99");
    QTest::mouseClick(UpDown->findChild<QToolButton*>("Up"), Qt::LeftButton);
    QTest::mouseClick(UpDown->findChild<QToolButton*>("Up"), Qt::LeftButton);
    EXPECT_EQ(Edit->text(), "100");
    EXPECT_EQ(Dialog.LocalConfig().FontSize, 100);
    TypeInto(Edit, "0");
    QTest::mouseClick(UpDown->findChild<QToolButton*>("Down"), Qt::LeftButton);
    EXPECT_EQ(Edit->text(), "0");
}

TEST(ColorsDialog, TitlesAreStoredTrimmed)
{
    TfrmColor Dialog(SomeConfig(), TFakeChooser().Function());
    TypeInto(Child<QLineEdit>(Dialog, "ledtTitleA"), "  Version 2 ");
    TypeInto(Child<QLineEdit>(Dialog, "ledtTitleB"), "\tOld one");
    EXPECT_EQ(Dialog.LocalConfig().TitleA, "Version 2");
    EXPECT_EQ(Dialog.LocalConfig().TitleB, "Old one");
    TypeInto(Child<QLineEdit>(Dialog, "ledtTitleB"), "   ");
    EXPECT_EQ(Dialog.LocalConfig().TitleB, "");
}

TEST(ColorsDialog, SampleGridShowsTheTextsWithRunsAndHighlightedRows)
{
    TfrmColor Dialog(SomeConfig(), TFakeChooser().Function());
    const TComparisonGrid& Grid = Dialog.SampleGrid();
    ASSERT_EQ(Grid.ColCount(), 5);
    ASSERT_EQ(Grid.RowCount(), 6);
    EXPECT_EQ(Grid.FixedRows(), 1);
    EXPECT_EQ(Grid.FixedCols(), 0);
    const QString O = R"(<FONT color="#112233">)";
    const QString C = "</FONT>";
    EXPECT_EQ(Grid.Cells(0, 0), "Lorem ipsum");
    EXPECT_EQ(Grid.Cells(4, 0), "Sed leo mauris,");
    EXPECT_EQ(Grid.Cells(0, 1), "pharetra " + O + "eget" + C);
    EXPECT_EQ(Grid.Cells(1, 1), O + "augue" + C + " dapibus,");
    EXPECT_EQ(Grid.Cells(4, 1), "non ex " + O + "tortor" + C + ".");
    EXPECT_EQ(Grid.Cells(3, 2), O + "rhoncus" + C);
    EXPECT_EQ(Grid.Cells(0, 3), "Cras " + O + "pellentesque" + C);
    EXPECT_EQ(Grid.Cells(1, 4), "a " + O + "tellus" + C + " libero.");
    EXPECT_EQ(Grid.Cells(3, 4), "eros " + O + "id" + C + " dolor");
    EXPECT_EQ(Grid.Cells(4, 4), "suscipit " + O + "efficitur" + C + ".");
    EXPECT_EQ(Grid.Cells(3, 5), "purus.");
    EXPECT_EQ(Grid.Cells(4, 5), "");
    int Runs = 0;
    for (int Row = 0; Row < 6; ++Row)
        for (int Col = 0; Col < 5; ++Col) {
            Runs += Grid.Cells(Col, Row).count(O);
            const bool Highlighted = Row == 2 || Row == 3;
            EXPECT_EQ(Grid.Colors(Col, Row), Highlighted ? TCellColor(0x00ECECEC) : std::nullopt) << Col << "," << Row;
        }
    EXPECT_EQ(Runs, 10);
    EXPECT_EQ(Grid.Font().family(), "DejaVu Sans");
    EXPECT_EQ(Grid.Font().pointSize(), 12);
    EXPECT_EQ(Grid.FontColor(), 0x00585858u);
    for (int Col = 0; Col < 5; ++Col) EXPECT_GT(Grid.ColWidths(Col), 5) << "columns are sized to their texts";

    // Switching bold on wraps the runs as the parser does for bold difference runs.
    Click(Dialog, "sbtBold");
    EXPECT_TRUE(Dialog.LocalConfig().HighlightBold);
    EXPECT_EQ(Grid.Cells(0, 1), R"(pharetra <B><FONT color="#112233">eget</FONT></B>)");
    Click(Dialog, "sbtBold");
    EXPECT_FALSE(Dialog.LocalConfig().HighlightBold);
    EXPECT_EQ(Grid.Cells(0, 1), "pharetra " + O + "eget" + C);
}

TEST(ColorsDialog, DifferenceRunMarkupMatchesTheParsersTexts)
{
    const TRunMarkup Bold = DifferenceRunMarkup(0x001E00C3, true);
    EXPECT_EQ("a" + Bold.Open + "b" + Bold.Close + "c", R"(a<B><FONT color="#C3001E">b</FONT></B>c)");
    const TRunMarkup Plain = DifferenceRunMarkup(0x000A0B0C, false);
    EXPECT_EQ(Plain.Open, R"(<FONT color="#0C0B0A">)");
    EXPECT_EQ(Plain.Close, "</FONT>");
}

TEST(ColorsDialog, ResetRestoresEveryDefaultUntilOk)
{
    TFakeChooser Chooser;
    Chooser.Answer = 0x00123456;
    tyConfig Config = SomeConfig();
    const bool Ok = EditConfig(Config, nullptr, Chooser.Function(), [&](QDialog& Base) {
        auto& Dialog = static_cast<TfrmColor&>(Base);
        for (const TColorButton& Button : ColorButtons) Click(Dialog, Button.Name);
        TypeInto(Child<QLineEdit>(Dialog, "ledtFontSize"), "40");
        TypeInto(Child<QLineEdit>(Dialog, "ledtTitleA"), "x");
        Click(Dialog, "BitBtn3");

        EXPECT_EQ(Dialog.LocalConfig(), DefaultConfig());
        EXPECT_EQ(Config, SomeConfig()) << "the caller's record changes only on OK";
        EXPECT_EQ(Child<QFontComboBox>(Dialog, "cbxFontName")->currentText(), "Arial");
        EXPECT_EQ(Child<QLineEdit>(Dialog, "ledtFontSize")->text(), "10");
        EXPECT_EQ(Child<QLineEdit>(Dialog, "ledtTitleA")->text(), "New");
        EXPECT_EQ(Child<QLineEdit>(Dialog, "ledtTitleB")->text(), "Old");
        EXPECT_TRUE(Child<QToolButton>(Dialog, "sbtBold")->isChecked());

        const TComparisonGrid& Grid = Dialog.SampleGrid();
        EXPECT_EQ(Grid.Font().family(), "Arial");
        EXPECT_EQ(Grid.Font().pointSize(), 10);
        EXPECT_EQ(Grid.FontColor(), 0x00585858u);
        EXPECT_EQ(Grid.Cells(2, 2), R"(<B><FONT color="#C3001E">nisl</FONT></B> id,)");
        EXPECT_EQ(Grid.Colors(0, 2), TCellColor(0x00ECECEC));

        const QLabel* A = Child<QLabel>(Dialog, "pnlA");
        const QLabel* B = Child<QLabel>(Dialog, "pnlB");
        EXPECT_EQ(A->text(), "Sample");
        EXPECT_EQ(A->palette().color(QPalette::Window), QColor(0xFF, 0xBE, 0x14));
        EXPECT_EQ(A->palette().color(QPalette::WindowText), QColor(Qt::black));
        EXPECT_EQ(B->palette().color(QPalette::Window), QColor(0xC3, 0x00, 0x1E));
        EXPECT_EQ(B->palette().color(QPalette::WindowText), QColor(Qt::white));
        Click(Dialog, "BitBtn2");
        return Dialog.result();
    });
    EXPECT_TRUE(Ok);
    EXPECT_EQ(Config, DefaultConfig());
}

TEST(ColorsDialog, PanelsFollowTheirColours)
{
    TFakeChooser Chooser;
    TfrmColor Dialog(SomeConfig(), Chooser.Function());
    Chooser.Answer = 0x00FF0000;  // blue
    Click(Dialog, "bbtBackgroundColorB");
    Chooser.Answer = 0x0000FF00;  // green
    Click(Dialog, "bbtFontColorB");
    const QLabel* B = Child<QLabel>(Dialog, "pnlB");
    EXPECT_EQ(B->palette().color(QPalette::Window), QColor(0, 0, 0xFF));
    EXPECT_EQ(B->palette().color(QPalette::WindowText), QColor(0, 0xFF, 0));
    EXPECT_EQ(Child<QLabel>(Dialog, "pnlA")->palette().color(QPalette::Window), QColor(0xFF, 0xBE, 0x14));
}

TEST(ColorsDialog, Screenshots)
{
    TfrmColor Dialog(DefaultConfig(), TFakeChooser().Function());
    Dialog.show();
    Dialog.grab().save(QStringLiteral(TABLINOR_BINARY_DIR "/colors_dialog.png"));
    Child<QTabWidget>(Dialog, "PageControl1")->setCurrentIndex(1);
    Dialog.grab().save(QStringLiteral(TABLINOR_BINARY_DIR "/colors_dialog_identifications.png"));
}
