#include "app/colors_dialog.h"

#include "app/comparison_grid_view.h"
#include "app/dialog_pictures.h"
#include "app/up_down_control.h"

#include <QCheckBox>
#include <QColorDialog>
#include <QFontComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QStyle>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace tablinor {

namespace {

QColor ToQColor(std::uint32_t Color)
{
    return QColor(int(Color & 0xFF), int((Color >> 8) & 0xFF), int((Color >> 16) & 0xFF));
}

std::uint32_t FromQColor(const QColor& Color)
{
    return std::uint32_t(Color.red()) | std::uint32_t(Color.green()) << 8 | std::uint32_t(Color.blue()) << 16;
}

// The sample texts; "[" and "]" stand for the opening and closing texts of a difference run.
constexpr int SampleCols = 5;
constexpr int SampleRows = 6;
const char* const SampleTexts[SampleRows][SampleCols] = {
    {"Lorem ipsum", "dolor sit", "amet, consectetur", "adipiscing elit.", "Sed leo mauris,"},
    {"pharetra [eget]", "[augue] dapibus,", "porttitor [mattis]", "tortor. Nulla", "non ex [tortor]."},
    {"Sed est sapien,", "tempus eget", "[nisl] id,", "[rhoncus]", "mattis eros."},
    {"Cras [pellentesque]", "velit scelerisque", "metus vestibulum", "porta. Nam", "non eleifend"},
    {"purus. Mauris", "a [tellus] libero.", "Donec aliquam", "eros [id] dolor", "suscipit [efficitur]."},
    {"Proin eget mauris", "diam. Fusce vel", "condimentum", "purus.", ""},
};

void ShowOnPanel(QLabel* Panel, std::uint32_t FontColor, std::uint32_t Background)
{
    QPalette Colors = Panel->palette();
    Colors.setColor(QPalette::Window, ToQColor(Background));
    Colors.setColor(QPalette::WindowText, ToQColor(FontColor));
    Panel->setPalette(Colors);
}

}  // namespace

QList<std::uint32_t> CustomColors()
{
    return {0x00585858, 0x00868686, 0x00B9B9B9, 0x00DEDEDE, 0x00ECECEC, 0x00965826, 0x00CA9865,
            0x00D4B294, 0x00E6D3C3, 0x001E00C3, 0x0014BEFF, 0x008CE6FF, 0x0069912D, 0x00AACD8C};
}

void PresetCustomColors(const QList<std::uint32_t>& Colors)
{
    for (int I = 0; I < QColorDialog::customCount(); ++I)
        QColorDialog::setCustomColor(I, I < Colors.size() ? ToQColor(Colors[I]) : QColor(Qt::white));
}

std::optional<std::uint32_t> ChooseColorInDialog(std::uint32_t Start, const QList<std::uint32_t>& Colors,
                                                 QWidget* Parent)
{
    PresetCustomColors(Colors);
    const QColor Chosen = QColorDialog::getColor(ToQColor(Start), Parent);
    if (!Chosen.isValid()) return std::nullopt;
    return FromQColor(Chosen);
}

TRunMarkup DifferenceRunMarkup(std::uint32_t HighlightColor, bool Bold)
{
    const QString Hex = QStringLiteral("%1%2%3")
                            .arg(HighlightColor & 0xFF, 2, 16, QLatin1Char('0'))
                            .arg((HighlightColor >> 8) & 0xFF, 2, 16, QLatin1Char('0'))
                            .arg((HighlightColor >> 16) & 0xFF, 2, 16, QLatin1Char('0'))
                            .toUpper();
    TRunMarkup Markup{QStringLiteral("<FONT color=\"#") + Hex + QStringLiteral("\">"), QStringLiteral("</FONT>")};
    if (Bold) {
        Markup.Open.prepend(QStringLiteral("<B>"));
        Markup.Close.append(QStringLiteral("</B>"));
    }
    return Markup;
}

TfrmColor::TfrmColor(const tyConfig& Config, TColorChooser Chooser, QWidget* Parent)
    : QDialog(Parent), FLocalConfig(Config),
      FChooser(Chooser ? std::move(Chooser) : TColorChooser(&ChooseColorInDialog))
{
    setObjectName(QStringLiteral("frmColor"));
    setWindowTitle(QStringLiteral("Colors"));
    setFont(QFont(QStringLiteral("Tahoma"), 8));
    setFixedSize(500, 314);

    FSampleGrid.SetColCount(SampleCols);
    FSampleGrid.SetRowCount(SampleRows);
    FSampleGrid.SetFixedRows(1);
    FSampleGrid.SetFixedCols(0);

    PageControl1 = new QTabWidget(this);
    PageControl1->setObjectName(QStringLiteral("PageControl1"));
    PageControl1->addTab(CreateGridTextsPage(), QStringLiteral("Grid texts"));
    PageControl1->addTab(CreateFileIdentificationsPage(), QStringLiteral("File identifications"));
    PageControl1->addTab(CreateWorkbookPage(), QStringLiteral("Workbook"));
    auto* Layout = new QVBoxLayout(this);
    Layout->setContentsMargins(4, 4, 4, 0);
    Layout->setSpacing(0);
    Layout->addWidget(PageControl1, 1);
    Layout->addWidget(CreateBottomBar());

    PutConfigIntoControls();
    RefreshSampleGrid();
    RefreshSamplePanels();
}

TfrmColor::~TfrmColor()
{
    // The view follows the sample grid, which is gone before the base class deletes the children.
    delete AdvStringGrid;
}

QPushButton* TfrmColor::AddButton(QWidget* Parent, const char* Name, const QString& Caption, const QString& Icon)
{
    auto* Button = new QPushButton(Caption, Parent);
    Button->setObjectName(QString::fromLatin1(Name));
    if (!Icon.isEmpty()) Button->setIcon(DialogIcon(Icon));
    Button->setAutoDefault(false);
    return Button;
}

QWidget* TfrmColor::CreateGridTextsPage()
{
    auto* Page = new QWidget;
    Page->setObjectName(QStringLiteral("TabSheet1"));

    auto* lblFontName = new QLabel(QStringLiteral("Font Name"), Page);
    lblFontName->setObjectName(QStringLiteral("lblFontName"));
    cbxFontName = new QFontComboBox(Page);
    cbxFontName->setObjectName(QStringLiteral("cbxFontName"));
    cbxFontName->setFontFilters(QFontComboBox::ScalableFonts);
    cbxFontName->setInsertPolicy(QComboBox::NoInsert);
    lblFontName->setBuddy(cbxFontName);
    auto* lblFontSize = new QLabel(QStringLiteral("Font Size"), Page);
    lblFontSize->setObjectName(QStringLiteral("lblFontSize"));
    ledtFontSize = new QLineEdit(Page);
    ledtFontSize->setObjectName(QStringLiteral("ledtFontSize"));
    ledtFontSize->setMaxLength(3);
    ledtFontSize->setValidator(
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]{0,3}")), ledtFontSize));
    ledtFontSize->setFixedWidth(36);
    lblFontSize->setBuddy(ledtFontSize);
    udFontSize = new TUpDown(Page);
    udFontSize->setObjectName(QStringLiteral("udFontSize"));
    udFontSize->SetRange(0, 100);
    udFontSize->SetAssociate(ledtFontSize);

    auto* Top = new QHBoxLayout;
    Top->addWidget(lblFontName);
    Top->addWidget(cbxFontName, 1);
    Top->addSpacing(16);
    Top->addWidget(lblFontSize);
    Top->addWidget(ledtFontSize);
    Top->addWidget(udFontSize);

    QPushButton* bbtFontNormal =
        AddButton(Page, "bbtFontNormal", QStringLiteral("Normal font"), "colors_dialog_font.png");
    QPushButton* bbtFontHighlight =
        AddButton(Page, "bbtFontHighlight", QStringLiteral("Highlight color"), "colors_dialog_highlight.png");
    sbtBold = new QToolButton(Page);
    sbtBold->setObjectName(QStringLiteral("sbtBold"));
    sbtBold->setIcon(DialogIcon(QStringLiteral("colors_dialog_bold.png")));
    sbtBold->setCheckable(true);
    sbtBold->setToolTip(QStringLiteral("Bold"));
    sbtBold->setFixedSize(25, 25);
    QPushButton* bbtBackground =
        AddButton(Page, "bbtBackground", QStringLiteral("Background"), "colors_dialog_background.png");
    auto* Second = new QHBoxLayout;
    Second->addWidget(bbtFontNormal);
    Second->addWidget(bbtFontHighlight);
    Second->addWidget(sbtBold);
    Second->addStretch();
    Second->addWidget(bbtBackground);

    AdvStringGrid = new TComparisonGridView(FSampleGrid, Page);
    AdvStringGrid->setObjectName(QStringLiteral("AdvStringGrid"));
    AdvStringGrid->setSelectionMode(QAbstractItemView::NoSelection);
    AdvStringGrid->setFocusPolicy(Qt::NoFocus);

    auto* Layout = new QVBoxLayout(Page);
    Layout->setContentsMargins(4, 4, 4, 4);
    Layout->addLayout(Top);
    Layout->addLayout(Second);
    Layout->addWidget(AdvStringGrid, 1);

    connect(cbxFontName, &QComboBox::currentIndexChanged, this, &TfrmColor::cbxFontNameChange);
    connect(ledtFontSize, &QLineEdit::textChanged, this, &TfrmColor::ledtFontSizeChange);
    connect(bbtFontNormal, &QPushButton::clicked, this, &TfrmColor::bbtFontNormalClick);
    connect(bbtFontHighlight, &QPushButton::clicked, this, &TfrmColor::bbtFontHighlightClick);
    connect(bbtBackground, &QPushButton::clicked, this, &TfrmColor::bbtBackgroundClick);
    connect(sbtBold, &QToolButton::toggled, this, &TfrmColor::sbtBoldClick);
    return Page;
}

QWidget* TfrmColor::CreateSideGroup(const char* Group, const QString& Title, const char* Side)
{
    const QString S = QString::fromLatin1(Side);
    auto* Box = new QGroupBox(Title);
    Box->setObjectName(QString::fromLatin1(Group));

    auto* TitleLabel = new QLabel(QStringLiteral("Title"), Box);
    TitleLabel->setObjectName(QStringLiteral("lblTitle") + S);
    auto* TitleEdit = new QLineEdit(Box);
    TitleEdit->setObjectName(QStringLiteral("ledtTitle") + S);
    TitleLabel->setBuddy(TitleEdit);
    auto* ColorLabel = new QLabel(QStringLiteral("Color if filled"), Box);
    ColorLabel->setObjectName(QStringLiteral("lblColorIfFilled") + S);
    QFont Bold = ColorLabel->font();
    Bold.setBold(true);
    ColorLabel->setFont(Bold);
    QPushButton* FontColor = AddButton(Box, QStringLiteral("bbtFontColor%1").arg(S).toLatin1().constData(),
                                       QStringLiteral("Font color"), "colors_dialog_font_color.png");
    QPushButton* BackgroundColor = AddButton(Box, QStringLiteral("bbtBackgroundColor%1").arg(S).toLatin1().constData(),
                                             QStringLiteral("Background color"), "colors_dialog_background.png");
    auto* Panel = new QLabel(QStringLiteral("Sample"), Box);
    Panel->setObjectName(QStringLiteral("pnl") + S);
    Panel->setAlignment(Qt::AlignCenter);
    Panel->setAutoFillBackground(true);
    Panel->setFrameShape(QFrame::Panel);
    Panel->setFrameShadow(QFrame::Sunken);
    Panel->setMinimumHeight(41);

    auto* Layout = new QVBoxLayout(Box);
    Layout->addWidget(TitleLabel);
    Layout->addWidget(TitleEdit);
    Layout->addSpacing(8);
    Layout->addWidget(ColorLabel);
    Layout->addWidget(FontColor);
    Layout->addWidget(BackgroundColor);
    Layout->addWidget(Panel);
    Layout->addStretch();

    const bool IsA = S == u"A";
    (IsA ? ledtTitleA : ledtTitleB) = TitleEdit;
    (IsA ? pnlA : pnlB) = Panel;
    connect(TitleEdit, &QLineEdit::textChanged, this,
            IsA ? &TfrmColor::ledtTitleAChange : &TfrmColor::ledtTitleBChange);
    connect(FontColor, &QPushButton::clicked, this,
            IsA ? &TfrmColor::bbtFontColorAClick : &TfrmColor::bbtFontColorBClick);
    connect(BackgroundColor, &QPushButton::clicked, this,
            IsA ? &TfrmColor::bbtBackgroundColorAClick : &TfrmColor::bbtBackgroundColorBClick);
    return Box;
}

QWidget* TfrmColor::CreateFileIdentificationsPage()
{
    auto* Page = new QWidget;
    Page->setObjectName(QStringLiteral("TabSheet2"));
    auto* Layout = new QHBoxLayout(Page);
    Layout->addWidget(CreateSideGroup("GroupBox1", QStringLiteral("Column 0 / A"), "A"));
    Layout->addWidget(CreateSideGroup("GroupBox2", QStringLiteral("Column 1 / B"), "B"));
    return Page;
}

QCheckBox* TfrmColor::AddChoice(QWidget* Parent, const char* Name, const QString& Caption, bool tyConfig::*Field)
{
    auto* Box = new QCheckBox(Caption, Parent);
    Box->setObjectName(QString::fromLatin1(Name));
    connect(Box, &QCheckBox::toggled, this, [this, Field](bool On) { FLocalConfig.*Field = On; });
    return Box;
}

// The choices every saved workbook is written with.
QWidget* TfrmColor::CreateWorkbookPage()
{
    auto* Page = new QWidget;
    Page->setObjectName(QStringLiteral("TabSheet3"));
    auto* Box = new QGroupBox(QStringLiteral("Workbook"), Page);
    Box->setObjectName(QStringLiteral("GroupBox3"));
    cbxFreezeTitles = AddChoice(Box, "cbxFreezeTitles", QStringLiteral("Keep the title row in view (freeze it)"),
                                &tyConfig::FreezeTitles);
    cbxFilterTitles =
        AddChoice(Box, "cbxFilterTitles", QStringLiteral("Filter buttons on the title row"), &tyConfig::FilterTitles);
    cbxNumbersAsNumbers =
        AddChoice(Box, "cbxNumbersAsNumbers", QStringLiteral("Numbers as numbers (cells holding only a number)"),
                  &tyConfig::NumbersAsNumbers);
    auto* BoxLayout = new QVBoxLayout(Box);
    BoxLayout->addWidget(cbxFreezeTitles);
    BoxLayout->addWidget(cbxFilterTitles);
    BoxLayout->addWidget(cbxNumbersAsNumbers);
    auto* Layout = new QVBoxLayout(Page);
    Layout->addWidget(Box);
    Layout->addStretch();
    return Page;
}

QWidget* TfrmColor::CreateBottomBar()
{
    auto* Bar = new QWidget(this);
    Bar->setFixedHeight(33);
    QPushButton* BitBtn3 = AddButton(Bar, "BitBtn3", QStringLiteral("Reset"), "colors_dialog_reset.png");
    QPushButton* BitBtn2 = AddButton(Bar, "BitBtn2", QStringLiteral("OK"), QString());
    BitBtn2->setIcon(style()->standardIcon(QStyle::SP_DialogOkButton));
    BitBtn2->setDefault(true);
    QPushButton* BitBtn1 = AddButton(Bar, "BitBtn1", QStringLiteral("Annuler"), QString());
    BitBtn1->setIcon(style()->standardIcon(QStyle::SP_DialogCancelButton));
    for (QPushButton* Button : {BitBtn1, BitBtn2, BitBtn3}) Button->setFixedSize(75, 25);

    auto* Layout = new QHBoxLayout(Bar);
    Layout->setContentsMargins(4, 4, 4, 4);
    Layout->setSpacing(0);
    Layout->addWidget(BitBtn3);
    Layout->addStretch();
    Layout->addWidget(BitBtn2);
    Layout->addSpacing(16);
    Layout->addWidget(BitBtn1);

    connect(BitBtn3, &QPushButton::clicked, this, &TfrmColor::BitBtn3Click);
    connect(BitBtn2, &QPushButton::clicked, this, &QDialog::accept);
    connect(BitBtn1, &QPushButton::clicked, this, &QDialog::reject);
    return Bar;
}

// Each control may call its change handler, which writes its value back by the handler's rule.
void TfrmColor::PutConfigIntoControls()
{
    SelectFontName(FLocalConfig.FontName);
    udFontSize->SetPosition(FLocalConfig.FontSize);
    ledtTitleA->setText(FLocalConfig.TitleA);
    ledtTitleB->setText(FLocalConfig.TitleB);
    if (FLocalConfig.HighlightBold) sbtBold->setChecked(true);
    cbxFreezeTitles->setChecked(FLocalConfig.FreezeTitles);
    cbxFilterTitles->setChecked(FLocalConfig.FilterTitles);
    cbxNumbersAsNumbers->setChecked(FLocalConfig.NumbersAsNumbers);
}

// An installed font is selected; any other name is shown as it is and kept.
void TfrmColor::SelectFontName(const QString& Name)
{
    const int Index = cbxFontName->findText(Name, Qt::MatchFixedString);
    if (Index >= 0) {
        cbxFontName->setCurrentIndex(Index);
        return;
    }
    const QSignalBlocker Quiet(cbxFontName);
    cbxFontName->setCurrentIndex(-1);
    cbxFontName->setEditText(Name);
}

void TfrmColor::ChooseColor(std::uint32_t& Field, void (TfrmColor::*Refresh)())
{
    const std::optional<std::uint32_t> Chosen = FChooser(Field, CustomColors(), this);
    if (!Chosen) return;
    Field = *Chosen;
    (this->*Refresh)();
}

void TfrmColor::RefreshSampleGrid()
{
    const TRunMarkup Run = DifferenceRunMarkup(FLocalConfig.FontColorHighlight, FLocalConfig.HighlightBold);
    FSampleGrid.BeginUpdate();
    FSampleGrid.SetFont(FLocalConfig.FontName, FLocalConfig.FontSize, FLocalConfig.FontColorNormal);
    for (int Row = 0; Row < SampleRows; ++Row)
        for (int Col = 0; Col < SampleCols; ++Col) {
            QString Text = QString::fromLatin1(SampleTexts[Row][Col]);
            Text.replace(u'[', Run.Open).replace(u']', Run.Close);
            FSampleGrid.SetCells(Col, Row, Text);
        }
    for (int Row = 2; Row <= 3; ++Row)
        for (int Col = 0; Col < SampleCols; ++Col) FSampleGrid.SetColors(Col, Row, FLocalConfig.HighlightBackground);
    FSampleGrid.AutoSizeColumns(true, 5);
    FSampleGrid.EndUpdate();
}

void TfrmColor::RefreshSamplePanels()
{
    ShowOnPanel(pnlA, FLocalConfig.FontColorA, FLocalConfig.BackgroundColorA);
    ShowOnPanel(pnlB, FLocalConfig.FontColorB, FLocalConfig.BackgroundColorB);
}

void TfrmColor::bbtFontNormalClick() { ChooseColor(FLocalConfig.FontColorNormal, &TfrmColor::RefreshSampleGrid); }
void TfrmColor::bbtFontHighlightClick() { ChooseColor(FLocalConfig.FontColorHighlight, &TfrmColor::RefreshSampleGrid); }
void TfrmColor::bbtBackgroundClick() { ChooseColor(FLocalConfig.HighlightBackground, &TfrmColor::RefreshSampleGrid); }
void TfrmColor::bbtFontColorAClick() { ChooseColor(FLocalConfig.FontColorA, &TfrmColor::RefreshSamplePanels); }
void TfrmColor::bbtBackgroundColorAClick()
{
    ChooseColor(FLocalConfig.BackgroundColorA, &TfrmColor::RefreshSamplePanels);
}
void TfrmColor::bbtFontColorBClick() { ChooseColor(FLocalConfig.FontColorB, &TfrmColor::RefreshSamplePanels); }
void TfrmColor::bbtBackgroundColorBClick()
{
    ChooseColor(FLocalConfig.BackgroundColorB, &TfrmColor::RefreshSamplePanels);
}

void TfrmColor::sbtBoldClick()
{
    FLocalConfig.HighlightBold = sbtBold->isChecked();
    RefreshSampleGrid();
}

void TfrmColor::cbxFontNameChange(int Index)
{
    if (Index < 0) return;
    FLocalConfig.FontName = cbxFontName->itemText(Index);
    RefreshSampleGrid();
}

void TfrmColor::ledtFontSizeChange(const QString& Text)
{
    bool IsNumber = false;
    const int Size = Text.toInt(&IsNumber);
    FLocalConfig.FontSize = IsNumber ? Size : 10;
    RefreshSampleGrid();
}

void TfrmColor::ledtTitleAChange(const QString& Text) { FLocalConfig.TitleA = Text.trimmed(); }
void TfrmColor::ledtTitleBChange(const QString& Text) { FLocalConfig.TitleB = Text.trimmed(); }

void TfrmColor::BitBtn3Click()
{
    FLocalConfig = DefaultConfig();
    SelectFontName(FLocalConfig.FontName);
    udFontSize->SetPosition(FLocalConfig.FontSize);
    ledtTitleA->setText(FLocalConfig.TitleA);
    ledtTitleB->setText(FLocalConfig.TitleB);
    sbtBold->setChecked(true);
    cbxFreezeTitles->setChecked(false);
    cbxFilterTitles->setChecked(false);
    cbxNumbersAsNumbers->setChecked(false);
    RefreshSamplePanels();
    RefreshSampleGrid();
}

bool EditConfig(tyConfig& Config, QWidget* Parent, TColorChooser Chooser, TDialogRunner Run)
{
    TfrmColor Dialog(Config, std::move(Chooser), Parent);
    const int Result = Run ? Run(Dialog) : Dialog.exec();
    if (Result != QDialog::Accepted) return false;
    Config = Dialog.LocalConfig();
    return true;
}

}  // namespace tablinor
