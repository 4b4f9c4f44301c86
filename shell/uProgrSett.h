#pragma once
// The program settings dialog: the two publishing options, which the main
// window sets before showing it and reads back after OK, and the interface
// language, which the dialog stores itself the moment it is chosen.

#include <QDialog>
#include <memory>
#include <vector>

#include "Localizer.h"

namespace Ui {
class TfPrgSet;
}

class QAction;
class QComboBox;

class TfPrgSet : public QDialog {
    Q_OBJECT
public:
    // helpAction is the main window's help action, which bHelp stands for.
    TfPrgSet(QWidget* owner, QAction* helpAction);
    ~TfPrgSet() override;

    Ui::TfPrgSet& UI() { return *ui; }
    const std::vector<TLanguage>& Languages() const { return FLanguages; }

    void FillLanguageList(QComboBox* combo);
    void cbLangChange();
    void LanguageChanged();

private:
    void FormCreate();
    void BindHelp(QAction* helpAction);

    std::unique_ptr<Ui::TfPrgSet> ui;
    std::vector<TLanguage> FLanguages;
};
