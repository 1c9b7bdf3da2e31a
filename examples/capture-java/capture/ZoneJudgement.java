package capture;

/**
 * Judges a zone by the rules and in the words of {@code capture mrz}, whose code the host's natives
 * run, its check digits included: the main library's {@code MRZCheckDigitsVerification} is its
 * verdict after its repairs, so a composite that holds only by a repair is true there.
 */
final class ZoneJudgement {
  static {
    System.loadLibrary("capture_java_natives");
  }

  private ZoneJudgement() {}

  /**
   * Why the zone of the image, whose lines the main library's extractor read as {@code printed}, is
   * not to be printed, in the words of {@code capture mrz}; null for a zone that it prints. The
   * engine reads the zone as the extractor does, and the lines
   * are judged only where that reading gives them; where it does not, they are refused. Takes the
   * image's {@code QpxImage.handle()}, with the engine started.
   */
  static native String refusalOf(long image, String[] printed);
}
