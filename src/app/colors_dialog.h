#pragma once

#include "grid/comparison_grid.h"
#include "settings/config.h"

#include <QDialog>
#include <QList>

#include <cstdint>
#include <functional>
#include <optional>

class QCheckBox;
class QFontComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTabWidget;
class QToolButton;

namespace tablinor {

class TComparisonGridView;
class TUpDown;

// A modal colour chooser: the start colour and the custom colours in, the chosen colour out
// (none when cancelled). Colours are 0x00BBGGRR.
using TColorChooser = std::function<std::optional<std::uint32_t>(
    std::uint32_t Start, const QList<std::uint32_t>& CustomColors, QWidget* Parent)>;

// Shows a dialog modally and returns its result; tests drive the dialog instead.
using TDialogRunner = std::function<int(QDialog&)>;

// The fourteen colours preset in the chooser every time it opens, in order.
QList<std::uint32_t> CustomColors();

// Replaces the platform chooser's custom colours with Colors; the slots after them are cleared.
void PresetCustomColors(const QList<std::uint32_t>& Colors);

// The platform's colour chooser with the custom colours preset.
std::optional<std::uint32_t> ChooseColorInDialog(std::uint32_t Start, const QList<std::uint32_t>& Colors,
                                                 QWidget* Parent);

// The opening and closing texts of a difference run, as the report parser writes them.
struct TRunMarkup {
    QString Open;
    QString Close;
};
TRunMarkup DifferenceRunMarkup(std::uint32_t HighlightColor, bool Bold);

// Edits every field of the settings record on a private copy, previewed on a sample grid and
// two sample panels.
class TfrmColor : public QDialog {
    Q_OBJECT
public:
    TfrmColor(const tyConfig& Config, TColorChooser Chooser, QWidget* Parent = nullptr);
    ~TfrmColor() override;

    const tyConfig& LocalConfig() const { return FLocalConfig; }
    const TComparisonGrid& SampleGrid() const { return FSampleGrid; }

private:
    QWidget* CreateGridTextsPage();
    QWidget* CreateFileIdentificationsPage();
    QWidget* CreateWorkbookPage();
    QCheckBox* AddChoice(QWidget* Parent, const char* Name, const QString& Caption, bool tyConfig::*Field);
    QWidget* CreateSideGroup(const char* Group, const QString& Title, const char* Side);
    QWidget* CreateBottomBar();
    QPushButton* AddButton(QWidget* Parent, const char* Name, const QString& Caption, const QString& Icon);

    void PutConfigIntoControls();
    void SelectFontName(const QString& Name);
    void ChooseColor(std::uint32_t& Field, void (TfrmColor::*Refresh)());
    void RefreshSampleGrid();
    void RefreshSamplePanels();

    void bbtFontNormalClick();
    void bbtFontHighlightClick();
    void bbtBackgroundClick();
    void bbtFontColorAClick();
    void bbtBackgroundColorAClick();
    void bbtFontColorBClick();
    void bbtBackgroundColorBClick();
    void sbtBoldClick();
    void cbxFontNameChange(int Index);
    void ledtFontSizeChange(const QString& Text);
    void ledtTitleAChange(const QString& Text);
    void ledtTitleBChange(const QString& Text);
    void BitBtn3Click();

    tyConfig FLocalConfig;
    TColorChooser FChooser;
    TComparisonGrid FSampleGrid;

    QTabWidget* PageControl1 = nullptr;
    QFontComboBox* cbxFontName = nullptr;
    QLineEdit* ledtFontSize = nullptr;
    TUpDown* udFontSize = nullptr;
    QToolButton* sbtBold = nullptr;
    TComparisonGridView* AdvStringGrid = nullptr;
    QLineEdit* ledtTitleA = nullptr;
    QLineEdit* ledtTitleB = nullptr;
    QLabel* pnlA = nullptr;
    QLabel* pnlB = nullptr;
    QCheckBox* cbxFreezeTitles = nullptr;
    QCheckBox* cbxFilterTitles = nullptr;
    QCheckBox* cbxNumbersAsNumbers = nullptr;
};

// Runs the colours dialog on Config; on OK the edited record is copied back and the result is
// true, otherwise Config is left untouched.
bool EditConfig(tyConfig& Config, QWidget* Parent = nullptr, TColorChooser Chooser = {}, TDialogRunner Run = {});

}  // namespace tablinor
