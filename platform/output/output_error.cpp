/*
 * Sorts errno values into the kinds of fault the program tells apart, and composes the message of
 * OutputError.
 */
#include "output_error.h"

#include <cerrno>
#include <system_error>

namespace tabulon::output {

SystemFailure failureOfErrno(int errorNumber) {
    SystemFailure failure;
    failure.message = std::generic_category().message(errorNumber);
    failure.alreadyExists = errorNumber == EEXIST;
    switch (errorNumber) {
        case ENOSPC:
#ifdef EDQUOT
        // Not every C library defines EDQUOT, hence the guard; a used-up quota counts as a full
        // disk.
        case EDQUOT:
#endif
            failure.fault = WriteFault::DiskFull;
            break;
        case EACCES:
        case EPERM:
        case EROFS:
            failure.fault = WriteFault::NoPermission;
            break;
        // The fault keeps its initial value, Other; EEXIST ends here too, told apart by
        // alreadyExists.
        default:
            break;
    }
    return failure;
}

namespace {

const char* stepText(OutputStep step) {
    switch (step) {
        case OutputStep::Create:
            return "cannot create";
        case OutputStep::Write:
            return "cannot write";
        case OutputStep::PutInPlace:
            break;
    }
    return "cannot put in place";
}

}  // namespace

// The base class is initialised first, so the message is built before filePath and failure are
// moved from.
OutputError::OutputError(std::string filePath, OutputStep failedStep, SystemFailure failure)
    : std::runtime_error(filePath + ": " + stepText(failedStep) + ": " + failure.message),
      path_(std::move(filePath)),
      step_(failedStep),
      failure_(std::move(failure)) {}

}  // namespace tabulon::output
