/*
 * Builds the dialog shown while a cloud request is pending: a plain-text message, an endless
 * progress bar and a Cancel button. setBusy shows it with a message or hides it. Every way of
 * cancelling only emits cancelRequested.
 */
#include "ui/BusyIndicator.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

BusyIndicator::BusyIndicator(QWidget *parent) : QDialog(parent), m_text(new QLabel(this))
{
    setObjectName(QStringLiteral("cloudBusyIndicator"));
    setWindowTitle(tr("Waiting for the community cloud"));
    setWindowModality(Qt::ApplicationModal);
    // Plain text, so any markup in the message passed to setBusy is shown as typed.
    m_text->setTextFormat(Qt::PlainText);
    auto *bar = new QProgressBar(this);
    bar->setRange(0, 0); // no end known: a moving bar
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::rejected, this, &BusyIndicator::reject);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_text);
    layout->addWidget(bar);
    layout->addWidget(buttons);
}

void BusyIndicator::setBusy(bool busy, const QString &what)
{
    if (!busy) {
        hide();
        return;
    }
    m_text->setText(what);
    show();
    raise();
}

// QDialog::reject is not called, so the dialog stays up after Cancel until setBusy(false) hides
// it.
void BusyIndicator::reject()
{
    emit cancelRequested();
}
