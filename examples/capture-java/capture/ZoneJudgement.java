package capture;

/**
 * Judges a zone by the rules and in the words of {@code capture mrz}, whose code the host's natives
 * run, but for its check digits, whose results the fields carry themselves.
 */
final class ZoneJudgement {
  static {
    System.loadLibrary("capture_java_natives");
  }

  private ZoneJudgement() {}

  /**
   * Why the zone of the image, whose lines the main library's extractor read as {@code printed}, is
   * not to be printed, in the words of {@code capture mrz}; null for a zone that it prints, or
   * would but for its check digits. The engine reads the zone as the extractor does, and the lines
   * are judged only where that reading gives them; where it does not, they are refused. Takes the
   * image's {@code QpxImage.handle()}, with the engine started.
   */
  static native String refusalOf(long image, String[] printed);
}
