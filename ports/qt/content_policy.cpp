#include "ports/qt/content_policy.h"

#include <QRegularExpression>
#include <QWebEngineSettings>

namespace qtport {

QString frameSources(const std::vector<std::string>& addresses) {
    QStringList sites;
    for (const auto& a : addresses) {
        const QUrl url(QString::fromStdString(a));
        if (!url.isValid() ||
            (url.scheme() != QLatin1String("http") && url.scheme() != QLatin1String("https")) ||
            url.host().isEmpty())
            continue;
        sites << url.adjusted(QUrl::RemovePath | QUrl::RemoveQuery | QUrl::RemoveFragment |
                              QUrl::RemoveUserInfo)
                     .toString(QUrl::FullyEncoded);
    }
    return sites.join(' ');
}

QString withContentPolicy(const QString& html, const QString& frames) {
    QString policy = QString::fromLatin1(kContentPolicy);
    if (!frames.isEmpty()) policy += QStringLiteral("; frame-src ") + frames;
    const QString meta = QStringLiteral("<meta http-equiv=\"Content-Security-Policy\" content=\"%1\">")
                             .arg(policy.toHtmlEscaped());
    // After a doctype (a page without one would fall into quirks mode), else at the very start: the
    // parser puts a leading meta into the head it opens.
    static const QRegularExpression doctype(R"(^\s*<!doctype[^>]*>)",
                                            QRegularExpression::CaseInsensitiveOption);
    const auto m = doctype.match(html);
    const auto at = m.hasMatch() ? m.capturedEnd() : 0;
    return QString(html).insert(at, meta);
}

void ContentPage::prepareFor(bool html) {
    settings()->setAttribute(QWebEngineSettings::JavascriptEnabled, !html);
}

bool ContentPage::acceptNavigationRequest(const QUrl& url, NavigationType type, bool isMainFrame) {
    // A string page's base is about:blank (or a data: address); everything else is an address.
    if (isMainFrame)
        prepareFor(url.scheme() == QLatin1String("about") || url.scheme() == QLatin1String("data"));
    return QWebEnginePage::acceptNavigationRequest(url, type, isMainFrame);
}

}  // namespace qtport
