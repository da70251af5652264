/*
 * Turns the exception being handled into an error report. The two static functions rethrow it to
 * read its description and subject, and ReportCurrentFailure counts the report and hands it to the
 * user interface.
 */
#include "base/Procedure.h"

#include <exception>
#include <new>

#include "base/ErrorReport.h"
#include "base/Failure.h"

namespace tabulon {

QString Procedure::CurrentFailureDescription() {
  try {
    // A bare throw needs an exception being handled; without one, the program terminates.
    throw;
  } catch (const Failure& failure) {
    return failure.description();
  } catch (const std::bad_alloc&) {
    return QStringLiteral("Out of memory");
  } catch (const std::exception& e) {
    return QString::fromUtf8(e.what());
  } catch (...) {
    return QStringLiteral("Unknown failure");
  }
}

QString Procedure::CurrentFailureSubject() {
  try {
    throw;
  } catch (const Failure& failure) {
    return failure.subject();
  } catch (...) {
    return QString();
  }
}

void Procedure::ReportCurrentFailure() {
  ++reports_;
  ui_.errorReport(
      ErrorReport{CurrentFailureDescription(), CurrentFailureSubject(), procedureText_, line_});
}

}  // namespace tabulon
