#pragma once

#include <QList>
#include <QWidget>
#include <functional>

class QLabel;
class QPushButton;
class QRadioButton;
class QTextEdit;
class QVBoxLayout;

namespace app {

// One page of the first-run wizard: title, agreement text, the agree button and the
// back / next buttons.
class WizardPage : public QWidget {
    Q_OBJECT
public:
    WizardPage(const QString& title, const QString& text, const QString& agree_text,
               std::function<void()> next_callback = {}, std::function<void()> back_callback = {});

    void next();
    void back();
    void update_next_button_state();
    void set_next_button_text(const QString& text);

    QLabel* title_label = nullptr;
    QTextEdit* text_area = nullptr;
    QRadioButton* agree_radio = nullptr;
    QPushButton* back_button = nullptr;
    QPushButton* next_button = nullptr;

private:
    std::function<void()> next_callback_;
    std::function<void()> back_callback_;
};

// The window that asks for the licence agreement and the privacy policy on the first run.
class FirstRunWizard : public QWidget {
    Q_OBJECT
public:
    FirstRunWizard(const QString& eula_text, const QString& privacy_text,
                   std::function<void()> accepted_callback);

    void create_pages(const QString& eula_text, const QString& privacy_text);
    void show_page(int page_index);
    void accept_agreements();
    void save_agreement_status();

    int current_page = 0;
    WizardPage* page_eula = nullptr;
    WizardPage* page_privacy = nullptr;
    QList<WizardPage*> pages;

private:
    std::function<void()> accepted_callback_;
    QVBoxLayout* layout_ = nullptr;
};

} // namespace app
