package capture;

/** A command line that the host does not take: the user gets its message, then the usage. */
final class UsageError extends IllegalArgumentException {
  private static final long serialVersionUID = 1L;

  UsageError(String message) {
    super(message);
  }
}
