/*
 * Shows two agreement texts one after the other and lets the user go on only once each is ticked.
 * The pages know nothing of the wizard: their buttons run the callbacks passed in by create_pages,
 * which switch pages through show_page or finish through accept_agreements. Finishing writes the
 * marker file, runs the caller's callback and closes the window. Both pages exist from the start
 * and only the one on view sits in the layout, so a tick survives going back and forth.
 */
#include "app/first_run_wizard.h"

#include "app/startup.h"
#include "common/logging.h"

#include <QButtonGroup>
#include <QFile>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QSpacerItem>
#include <QTextEdit>
#include <QVBoxLayout>

namespace app {

// The callbacks decide which buttons exist: an empty one leaves back_button or next_button null,
// which is why the methods below test the pointer first.
WizardPage::WizardPage(const QString& title, const QString& text, const QString& agree_text,
                       std::function<void()> next_callback, std::function<void()> back_callback)
    : QWidget(nullptr), next_callback_(std::move(next_callback)),
      back_callback_(std::move(back_callback)) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(20, 20, 20, 20);
    layout->setSpacing(15);

    title_label = new QLabel(title);
    title_label->setStyleSheet(QStringLiteral("font-size: 16pt; font-weight: bold;"));
    layout->addWidget(title_label);

    text_area = new QTextEdit;
    text_area->setReadOnly(true);
    text_area->setText(text);
    text_area->setStyleSheet(QStringLiteral("font-size: 10pt;"));
    layout->addWidget(text_area, 1);

    agree_radio = new QRadioButton(agree_text);
    // In an exclusive group the checked button cannot be unchecked by clicking it again:
    // an agreement, once ticked, stays ticked on its page.
    auto* agree_group = new QButtonGroup(this);
    agree_group->setExclusive(true);
    agree_group->addButton(agree_radio);
    connect(agree_radio, &QRadioButton::toggled, this,
            [this](bool) { update_next_button_state(); });
    layout->addWidget(agree_radio);

    auto* button_layout = new QHBoxLayout;
    if (back_callback_) {
        back_button = new QPushButton(QStringLiteral("上一步"));
        connect(back_button, &QPushButton::clicked, this, [this]() { back(); });
        button_layout->addWidget(back_button);
    }
    // The stretching spacer keeps the next button at the right edge even on a page without a back
    // button.
    button_layout->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    if (next_callback_) {
        next_button = new QPushButton(QStringLiteral("下一步"));
        connect(next_button, &QPushButton::clicked, this, [this]() { next(); });
        // The radio button starts unticked and has sent no toggled signal yet, so the matching
        // disabled state is set by hand.
        next_button->setEnabled(false);
        button_layout->addWidget(next_button);
    }
    layout->addLayout(button_layout);
}

void WizardPage::next() {
    // This method is public, so the tick is tested again for calls that don't come through the
    // button.
    if (next_callback_ && agree_radio->isChecked()) {
        next_callback_();
    }
}

void WizardPage::back() {
    if (back_callback_) {
        back_callback_();
    }
}

void WizardPage::update_next_button_state() {
    if (next_button) {
        next_button->setEnabled(agree_radio->isChecked());
    }
}

void WizardPage::set_next_button_text(const QString& text) {
    if (next_button) {
        next_button->setText(text);
    }
}

FirstRunWizard::FirstRunWizard(const QString& eula_text, const QString& privacy_text,
                               std::function<void()> accepted_callback)
    : QWidget(nullptr), accepted_callback_(std::move(accepted_callback)) {
    current_page = 0;
    setWindowTitle(QStringLiteral("欢迎使用 Quenvard"));
    setFixedSize(700, 500);
    layout_ = new QVBoxLayout(this);
    // Needs layout_ to exist and must come before show_page, which reads the list filled here.
    create_pages(eula_text, privacy_text);
    show_page(0);
}

void FirstRunWizard::create_pages(const QString& eula_text, const QString& privacy_text) {
    page_eula = new WizardPage(QStringLiteral("最终用户许可协议 (EULA)"), eula_text,
                               QStringLiteral("我已阅读并同意《Quenvard最终用户许可协议》"),
                               [this]() { show_page(1); });
    page_privacy = new WizardPage(
        QStringLiteral("隐私政策"), privacy_text,
        QStringLiteral("我已阅读并同意《Quenvard隐私政策》"), [this]() { accept_agreements(); },
        [this]() { show_page(0); });
    // Both pages stay children of the wizard for its whole life.
    page_eula->setParent(this);
    page_privacy->setParent(this);
    // A child that isn't explicitly hidden would appear together with the wizard, outside its
    // layout.
    page_eula->hide();
    page_privacy->hide();
    // The position in this list is the index show_page takes: 0 for the licence, 1 for the privacy
    // policy.
    pages = {page_eula, page_privacy};
}

void FirstRunWizard::show_page(int page_index) {
    while (QLayoutItem* item = layout_->takeAt(0)) {
        if (QWidget* w = item->widget()) {
            w->hide();
        }
        // Deletes only the layout's item; the page itself lives on as the wizard's child and can
        // be shown again.
        delete item;
    }
    WizardPage* page = pages.at(page_index);
    layout_->addWidget(page);
    page->show();
    current_page = page_index;
    // With two pages this holds for index 1, whose next button finishes the wizard.
    if (page_index == pages.size() - 1) {
        page->set_next_button_text(QStringLiteral("开始使用"));
    }
}

// A marker that can't be written is only logged, and acceptance still goes ahead. The callback
// runs before close(), so a window it opens is already there when this one goes; by default Qt
// quits once the last visible window closes.
void FirstRunWizard::accept_agreements() {
    save_agreement_status();
    accepted_callback_();
    close();
}

void FirstRunWizard::save_agreement_status() {
    QFile marker(kAgreementMarker);
    // The folder LICENSE is part of the installation; it is never created here.
    if (!marker.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        qv::log::get(QStringLiteral("module"))
            .error(QStringLiteral("无法保存同意状态: ") + marker.errorString());
        return;
    }
    const QByteArray content("accepted");
    if (marker.write(content) != content.size()) {
        qv::log::get(QStringLiteral("module"))
            .error(QStringLiteral("无法保存同意状态: ") + marker.errorString());
    }
    marker.close();
}

} // namespace app
