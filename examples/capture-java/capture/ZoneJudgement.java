package capture;

/**
 * Judges a zone by the rules and in the words of {@code capture mrz}, whose code the host's natives
 * run, its check digits included. The kit's Java classes cannot: their fields hold the lines as the
 * engine repaired them, on which every check digit holds, and {@code MRZCheckDigitsVerification} is
 * the verdict after that repair; nor do they give the confidence with which the sex was read.
 */
final class ZoneJudgement {
  static {
    System.loadLibrary("capture_java_natives");
  }

  private ZoneJudgement() {}

  /**
   * Why the zone of the image, whose lines the main library's extractor read as {@code printed}, is
   * not to be printed, in the words of {@code capture mrz}; null for a zone that it prints. The
   * engine reads the zone again, as read, and the lines are judged as read where that reading, or
   * the same one as the engine repairs it, as the extractor has it, gives them; where neither does,
   * they are refused. Takes the image's {@code QpxImage.handle()}, with the engine started.
   */
  static native String refusalOf(long image, String[] printed);
}
