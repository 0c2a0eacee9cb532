// "Otevoít z interentu": a document downloaded from an address and opened untitled.
#pragma once

#include <QDialog>

#include <functional>

#include "Download.h"

class QComboBox;

namespace zant {

class TOtevritNet : public QDialog {
  Q_OBJECT
 public:
  struct THost {
    // Asks to save a modified document first; false stops the open.
    std::function<bool()> confirmDiscard;
    // Opens downloaded bytes as a new untitled document; false with a reason leaves the document as it was.
    std::function<bool(const QByteArray& bytes, const QUrl& address, QString& reason)> openBytes;
    std::function<void(const QString& message)> showError;
  };

  TOtevritNet(THost host, QString productPage, QWidget* parent = nullptr);
  QComboBox* AddressBox() const { return m_address; }
  // Starts the download of the address in the box; the outcome arrives from the event loop.
  bool Open();
  bool Busy() const { return m_download.Running(); }
  void SetLimits(const TDownloadLimits& limits) { m_limits = limits; }
  static QString FailureMessage(const QString& address);

 protected:
  // The dialog's size is kept between runs.
  void hideEvent(QHideEvent* event) override;

 private:
  void Downloaded(bool ok, const QByteArray& data, const QString& reason);

  THost m_host;
  QString m_productPage;
  QComboBox* m_address = nullptr;
  TDownloader m_download;
  TDownloadLimits m_limits;
  QUrl m_pending;
};

}  // namespace zant
