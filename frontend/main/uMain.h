#pragma once
// The main sale screen. This frame holds the window the terminal lives in;
// the sale screen itself fills it.
#include <QMainWindow>

class TFMain : public QMainWindow {
    Q_OBJECT
public:
    static constexpr const char* kCaption = "ZORBAL PDV";
    explicit TFMain(QWidget* parent = nullptr);

    // Shows the window maximised and in front (asked by a second start).
    void TrazParaFrente();
};
