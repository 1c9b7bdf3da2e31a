package com.tavex.android.jnx.image_classification;

/** One result of a classification: the class, its orientation in quarter turns and its score. */
public final class ResultPair {
  public String classID;
  public int orientation;
  public float confidence;

  public ResultPair() {}
}
