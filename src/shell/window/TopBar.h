#pragma once

// The window's top bar: the brand with the open file's name under it, the
// toolbar, and the appearance controls (app theme, diagram theme,
// background and its colour). It shows what the shell hands it and reports
// what the person picks; the shell decides what follows. In a window too
// narrow for all of it the toolbar gives way as fitTopBar decides.

#include <optional>
#include <utility>
#include <vector>

#include <QString>

#include "operations/Operation.h"
#include "shell/look/ShellWidgets.h"
#include "shell/model/AppTheme.h"
#include "shell/model/AppearanceControls.h"
#include "shell/model/Toolbar.h"
#include "shell/model/TopBarFit.h"

class QAbstractButton;
class QComboBox;
class QLabel;

namespace quillory {

inline constexpr int kTopBarHeight = 72;

class TopBar : public SurfaceFrame {
    Q_OBJECT

public:
    explicit TopBar(QWidget* parent = nullptr);

    // The file name with its unsaved mark; cut to fit, whole as the tool tip.
    void setFileName(const QString& name);
    QString fileName() const;
    void setToolbarInputs(const ToolbarInputs& inputs);
    void showAppearance(const AppearanceView& view);
    void showAppThemePreference(AppThemePreference preference);
    // The narrow window's smaller brand, buttons and drop-downs, without captions.
    void setNarrow(bool narrow);

    QAbstractButton* toolbarButton(ToolbarAction action) const;
    // The "Export" menu button that stands in for the export buttons.
    QAbstractButton* exportMenuButton() const { return exportMenu_; }
    // How the toolbar is arranged now.
    TopBarFit fit() const { return fit_.value_or(TopBarFit{}); }
    QWidget* toolbar() const { return toolbar_; }
    // The group the appearance drop-downs sit in, for their control style.
    QWidget* appearanceControls() const { return appearanceControls_; }

Q_SIGNALS:
    void toolbarActionTriggered(quillory::ToolbarAction action);
    void appThemeChosen(quillory::AppThemePreference preference);
    // The one operation a change of the diagram theme or background commits.
    void appearanceChosen(const quillory::Operation& operation);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    QWidget* buildBrand();
    TopBarMeasure measure() const;
    // Shows captions and the export buttons as far as the width allows.
    void arrange();
    void showExportMenu();
    QWidget* buildToolbar();
    QWidget* buildAppearanceControls();

    QWidget* brand_ = nullptr;
    QLabel* brandName_ = nullptr;
    QLabel* fileName_ = nullptr;
    QWidget* toolbar_ = nullptr;
    std::vector<std::pair<ToolbarAction, ShellToolButton*>> toolButtons_;
    ShellToolButton* exportMenu_ = nullptr;
    std::optional<TopBarFit> fit_;
    QWidget* appearanceControls_ = nullptr;
    std::vector<QLabel*> appearanceCaptions_;
    QComboBox* appTheme_ = nullptr;
    QComboBox* diagramTheme_ = nullptr;
    QComboBox* background_ = nullptr;
    ColorSwatch* backgroundColor_ = nullptr;
};

}  // namespace quillory
