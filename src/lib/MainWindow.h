#pragma once

// The program's one window, labelled "main": title "Quillory", 1440 × 900
// at start, never smaller than 1000 × 650. The editor decides whether a
// close request may go ahead.

#include <functional>

#include <QMainWindow>

namespace quillory {

inline constexpr int kWindowWidth = 1440;
inline constexpr int kWindowHeight = 900;
inline constexpr int kWindowMinimumWidth = 1000;
inline constexpr int kWindowMinimumHeight = 650;

class MainWindow : public QMainWindow {
    Q_OBJECT

public:
    explicit MainWindow(QWidget* parent = nullptr);

    // Asked on every close request; returning false cancels the close.
    // Without a handler the window closes.
    void setCloseRequestHandler(std::function<bool()> handler);

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    std::function<bool()> closeRequestHandler_;
};

}  // namespace quillory
